// bimix-summarize's run (see summarize.h): the options, the reading of the
// files into a table, and the sample file (or one per group, and their
// index), each written with the programs' rules for an output file.
#include "summarize/summarize.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bimix.h"
#include "summarize/parallel_read.h"
#include "summarize/summarize_options.h"

namespace {

constexpr int ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2, ExitInterrupted = 130;

using Clock = std::chrono::steady_clock;

// Standard error: the messages, and a line of progress on a terminal.
struct Messages {
  bool Terminal;
  bool Quiet;
  Clock::time_point Start = Clock::now();
  Clock::time_point Shown{};
  bool Showing = false;
  size_t ShownLength = 0;

  void ClearProgress() {
    if (!Showing) return;
    std::fprintf(stderr, "\r%*s\r", int(ShownLength), "");
    std::fflush(stderr);
    Showing = false;
  }
  void Say(const std::string& text) {
    ClearProgress();
    std::fprintf(stderr, "bimix-summarize: %s\n", text.c_str());
    std::fflush(stderr);
  }
  void Warn(const std::string& text) {
    if (!Quiet) Say("warning: " + text);
  }
  // The bytes read, once the reading has taken a second, five times a second.
  void Progress(uint64_t bytes) {
    if (!Terminal || Quiet) return;
    const Clock::time_point now = Clock::now();
    if (now - Start < std::chrono::seconds(1) || (Showing && now - Shown < std::chrono::milliseconds(200))) return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "\rbimix-summarize: %.1f MB read", double(bytes) / 1e6);
    std::fputs(line, stderr);
    std::fflush(stderr);
    ShownLength = size_t(length - 1);
    Shown = now;
    Showing = true;
  }
};

std::string ErrorText(const bimix_error& error) {
  std::vector<char> text(bimix_error_text(&error, nullptr, 0) + 1);
  bimix_error_text(&error, text.data(), text.size());
  return text.data();
}

int ExitOf(int kind) { return kind == BIMIX_INTERRUPTED ? ExitInterrupted : ExitFailure; }

// The notes of a group's finish, told as warnings, and the shell's question.
struct NoteContext {
  Messages* Out;
  const SummarizeShell* Shell;
  std::string Prefix;
};

void TellNote(void* context, const bimix_finding* finding) {
  NoteContext& note = *static_cast<NoteContext*>(context);
  note.Out->Warn(note.Prefix + finding->text);
}

int AskShell(void* context) {
  const SummarizeShell& shell = *static_cast<NoteContext*>(context)->Shell;
  return shell.Interrupted != nullptr ? shell.Interrupted(shell.Context) : 0;
}

void ShowProgress(void* context, uint64_t bytes) { static_cast<Messages*>(context)->Progress(bytes); }

std::string Quoted(const char* bytes, size_t length) {
  std::string text = "'";
  for (size_t k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[k]);
    if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += char(c);
    }
  }
  return text + "'";
}

// The finished text of a summary, or the failure's exit code.
int Finish(const bimix_summary* summary, const SummarizeOptions& options, const bimix_hooks& hooks, std::string& text,
           Messages& out, const std::string& prefix) {
  bimix_error error;
  size_t length = 0;
  bimix_summary_format(summary, options.Form, options.Decimals, nullptr, nullptr, 0, &length, &error);
  text.assign(length, '\0');
  if (bimix_summary_format(summary, options.Form, options.Decimals, &hooks, text.data(), text.size(), &length,
                           &error) != BIMIX_OK) {
    out.Say(prefix + ErrorText(error));
    return ExitOf(error.kind);
  }
  return ExitSuccess;
}

int Write(const std::string& path, const std::string& text, const bimix_hooks& hooks, Messages& out) {
  bimix_error error;
  if (bimix_write(path.c_str(), text.data(), text.size(), &hooks, &error) != BIMIX_OK) {
    out.Say(ErrorText(error));
    return ExitOf(error.kind);
  }
  return ExitSuccess;
}

int WriteResults(const bimix_table* table, const SummarizeOptions& options, const SummarizeShell& shell,
                 Messages& out) {
  NoteContext note{&out, &shell, ""};
  const bimix_hooks hooks{AskShell, TellNote, &note};
  const size_t groups = bimix_table_groups(table);
  const uint64_t dropped = bimix_table_dropped(table);
  if (dropped != 0)
    out.Warn(std::to_string(dropped) + (dropped == 1 ? " row" : " rows") +
             " with a missing value in a chosen column " + (dropped == 1 ? "was" : "were") + " left out");
  if (groups == 0) {
    out.Say("no rows to summarise");
    return ExitFailure;
  }
  std::string text;
  if (!options.Grouped) {
    const int finished = Finish(bimix_table_group(table, 0), options, hooks, text, out, "");
    return finished != ExitSuccess ? finished : Write(options.Output, text, hooks, out);
  }
  const char* extension = options.Form == BIMIX_FORM_CSV ? ".csv" : options.Form == BIMIX_FORM_JSON ? ".json" : ".txt";
  for (size_t k = 0; k < groups; ++k) {
    size_t length = 0;
    const char* value = bimix_table_group_value(table, k, &length);
    note.Prefix = "group " + Quoted(value, length) + ": ";
    int outcome = Finish(bimix_table_group(table, k), options, hooks, text, out, note.Prefix);
    if (outcome != ExitSuccess) return outcome;
    std::string name(bimix_table_group_file(table, k, extension, nullptr, 0), '\0');
    bimix_table_group_file(table, k, extension, name.data(), name.size() + 1);
    outcome = Write(options.OutDir + "/" + name, text, hooks, out);
    if (outcome != ExitSuccess) return outcome;
  }
  bimix_error error;
  size_t length = 0;
  bimix_table_index(table, extension, nullptr, 0, &length, &error);
  text.assign(length, '\0');
  if (bimix_table_index(table, extension, text.data(), text.size(), &length, &error) != BIMIX_OK) {
    out.Say(ErrorText(error));
    return ExitOf(error.kind);
  }
  return Write(options.OutDir + "/" + bimix_table_index_file(), text, hooks, out);
}

}  // namespace

int RunSummarize(int count, char** values, const SummarizeShell& shell) {
  SummarizeOptions options;
  std::string problem;
  Messages out{shell.ErrorIsTerminal, false};
  switch (ParseSummarizeOptions(count, values, options, problem)) {
    case SummarizeParse::Help: std::fputs(SummarizeHelp, stdout); return std::fflush(stdout) == 0 ? ExitSuccess : ExitFailure;
    case SummarizeParse::Version:
      std::printf("bimix-summarize %s\n", bimix_version());
      return std::fflush(stdout) == 0 ? ExitSuccess : ExitFailure;
    case SummarizeParse::UsageError:
      out.Say(problem);
      out.Say("try 'bimix-summarize --help' for more information");
      return ExitUsage;
    case SummarizeParse::Run: break;
  }
  out.Quiet = options.Quiet;
  std::vector<const char*> columns;
  for (const std::string& column : options.Columns) columns.push_back(column.c_str());
  bimix_table_options tableOptions{};
  tableOptions.delimiter = options.Delimiter;
  tableOptions.no_header = options.NoHeader;
  tableOptions.columns = options.ColumnsGiven ? columns.data() : nullptr;
  tableOptions.column_count = columns.size();
  tableOptions.by = options.Grouped ? options.By.c_str() : nullptr;
  tableOptions.drop_missing = options.DropMissing;
  bimix_error error;
  bimix_table* table = bimix_table_new(&tableOptions, &error);
  if (table == nullptr) {
    out.Say(ErrorText(error));
    return ExitOf(error.kind);
  }
  int jobs = options.Jobs;
  if (jobs == 0) {
    const unsigned processors = std::thread::hardware_concurrency();
    jobs = processors == 0 ? 1 : processors > 256 ? 256 : int(processors);
  }
  const bimix_hooks hooks{shell.Interrupted, nullptr, shell.Context};
  const ReadProgress progress{ShowProgress, &out};
  int exit = ExitSuccess;
  if (ReadTableFiles(table, options.Files, jobs, &hooks, progress, &error) != BIMIX_OK) {
    out.Say(ErrorText(error));
    exit = ExitOf(error.kind);
  } else {
    out.ClearProgress();
    exit = WriteResults(table, options, shell, out);
  }
  out.ClearProgress();
  bimix_table_free(table);
  return exit;
}
