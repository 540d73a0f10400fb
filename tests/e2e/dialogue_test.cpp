// End to end: the dialogue on the controlling terminal (typed count and
// names, line editing, the overwrite question, breaks and signals at the
// prompts), and the same dialogue without any terminal, where the prompts go
// to standard error and the answers come from standard input.  Every run
// starts with a valid pair a.txt, b.txt and an existing out.txt.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/e2e_support.h"

namespace {

// Runs the program through its dialogue and compares the console, the exit and the files left
// behind with a table of cases. RunDialogueCases turns each case into a RunPlan and an Expected
// and hands the result of the run to CheckRun. At and Script build the steps, which wait for a
// prompt before they type the answer to it. Members that a case leaves out keep their defaults, so
// a plain case expects exit code 0, nothing on standard output and unchanged files.
struct DialogueCase {
  // The cases set members by name, and C++20 demands the order of declaration there: moving a
  // member means reordering the cases that use it.
  const char* What = "";
  std::vector<std::string> Args{};
  std::vector<Step> Steps{};
  std::string Console{};
  // A missing input, a count out of range and a refused overwrite end with 0 too, so their cases
  // leave this at its default. A break gives 255.
  int Exit = 0;
  // Set together with Exit, to the same number. While it is 0, CheckRun compares standard output
  // with Stdout, so an unexpected report fails the case.
  int Report = 0;  // the run-time stop expected on standard output
  // When this is not 0, CheckRun looks at the signal and ignores Exit.
  int Signal = 0;  // the signal expected to end the run
  std::map<std::string, std::string> Written{};  // files made or replaced by the run
  std::vector<RunEntry> Extra{};                 // further files laid in, unchanged by the run
  // Without it a run that has no terminal meets the end of input at the first answer it needs, as
  // the case "no input at all" shows.
  bool HasStdin = false;
  std::string Stdin{};
  std::string Stdout{};
};

// The prompt, then the keys typed at it.
std::vector<Step> At(const std::string& prompt, const std::string& keys) { return {Expect(prompt), Type(keys)}; }

// Joins the parts in their order, so that results of At and hand-written lists of steps can be
// mixed in one script.
std::vector<Step> Script(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const std::vector<Step>& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

void RunDialogueCases(const std::vector<DialogueCase>& cases, bool withTerminal = true) {
  for (const DialogueCase& c : cases) {
    // The cases share one loop and one check, so a failure can be told apart only by this name.
    SCOPED_TRACE(c.What);
    RunPlan plan;
    plan.Args = c.Args;
    plan.WithTerminal = withTerminal;
    plan.Steps = c.Steps;
    plan.HasStdin = c.HasStdin;
    plan.Stdin = c.Stdin;
    plan.Files = {RegularFile("a.txt", Fixture("pair_first.txt")), RegularFile("b.txt", Fixture("pair_second.txt")),
                  RegularFile("out.txt", OldOutput)};
    // The further files must be in the plan before the expectation is built from it, or CheckRun
    // would report them as unexpected.
    plan.Files.insert(plan.Files.end(), c.Extra.begin(), c.Extra.end());

    Expected expected;
    expected.Exit = c.Exit;
    expected.Report = c.Report;
    expected.Signal = c.Signal;
    expected.Console = c.Console;
    expected.Stdout = c.Stdout;
    // Every file laid in is first expected back with its own bytes. A case without Written thereby
    // also checks that out.txt still holds its old content.
    for (const RunEntry& entry : plan.Files) expected.Files[entry.Path] = entry.Bytes;
    // Comes second so that it wins: for out.txt the totals take the place of OldOutput, while a
    // name such as new.txt is added.
    for (const auto& [name, bytes] : c.Written) expected.Files[name] = bytes;
    // An ASSERT that fails in CheckRun leaves only that function, so the cases after this one
    // still run.
    CheckRun(RunBimixD(plan), expected);
  }
}

TEST(TypedCount, IsTakenFromTheFirstWordOfTheFirstLineThatHasOne) {
  const std::string totals = Fixture("pair_total.txt");
  // What the console shows of three typed names. Enter is typed as "\r" but shows as a line end,
  // which the expected texts write as "\n".
  const std::string names = FirstPrompt + "a.txt\n" + SecondPrompt + "b.txt\n" + OutputPrompt + "new.txt\n";
  const std::vector<Step> typedNames =
      Script({At(FirstPrompt, "a.txt\r"), At(SecondPrompt, "b.txt\r"), At(OutputPrompt, "new.txt\r")});
  // Only the first word is converted: " abc 2" and "- 2" stop with 106 although a 2 follows. "$33"
  // is 3 * 16 + 3 = 51, one more than the 50 allowed, so block B shows it in decimal. The cases
  // that stop at the count need no steps for the names.
  RunDialogueCases({
      {.What = "leading blanks and trailing words",
       .Steps = Script({At(CountPrompt, "  2 and more words\r"), typedNames}),
       .Console = CountPrompt + "  2 and more words\n" + names + Finished,
       .Written = {{"new.txt", totals}}},
      // An empty line and a line of blanks are read past, with no new prompt.
      {.What = "empty lines first",
       .Steps = Script({At(CountPrompt, "\r   \r2\r"), typedNames}),
       .Console = CountPrompt + "\n   \n2\n" + names + Finished,
       .Written = {{"new.txt", totals}}},
      // Keys typed ahead of their prompts are kept for them.
      {.What = "every answer typed at once",
       .Steps = At(CountPrompt, "2\ra.txt\rb.txt\rnew.txt\r"),
       .Console = CountPrompt + "2\n" + names + Finished,
       .Written = {{"new.txt", totals}}},
      // The word is cut at 32 characters: 32 zeros are the count 0.
      {.What = "word of 33 characters",
       .Steps = Script({At(CountPrompt, std::string(32, '0') + "2\r"), typedNames}),
       .Console = CountPrompt + std::string(32, '0') + "2\n" + names + Finished,
       .Written = {{"new.txt", "\r\n\r\n 0\r\n"}}},
      {.What = "hexadecimal", .Steps = At(CountPrompt, "$33\r"), .Console = CountPrompt + "$33\n" + BlockB(51)},
      {.What = "out of range", .Steps = At(CountPrompt, "-7\r"), .Console = CountPrompt + "-7\n" + BlockB(-7)},
      {.What = "not a number", .Steps = At(CountPrompt, "12x\r"), .Console = CountPrompt + "12x\n", .Exit = 106,
       .Report = 106},
      {.What = "letters", .Steps = At(CountPrompt, " abc 2\r"), .Console = CountPrompt + " abc 2\n", .Exit = 106,
       .Report = 106},
      {.What = "sign alone", .Steps = At(CountPrompt, "- 2\r"), .Console = CountPrompt + "- 2\n", .Exit = 106,
       .Report = 106},
  });
}

// The names typed here belong to no file, so the run stops with block C, which repeats the name as
// the program took it. That makes the result of the editing visible beside its echo. The last case
// types a.txt, which exists, to get on to the second prompt.
TEST(TypedNames, AreTakenAsTypedWithTheirEditing) {
  const std::string n126(126, 'n');
  // In "Backspace" the first \x7f finds an empty line and echoes nothing; after "zz.tqt" two of
  // them leave "zz.t", and "xt" makes "zz.txt". Each erased character echoes one "\b \b", whether
  // it has one byte or four. Of 130 typed n the last four are neither kept nor echoed. After 125 n
  // the first two-byte character takes place 126 and the second is dropped, which leaves a name of
  // 127 bytes. The Esc case waits for the three erases before it types on.
  RunDialogueCases({
      {.What = "blanks kept",
       .Args = {"2"},
       .Steps = At(FirstPrompt, " my file.txt \r"),
       .Console = FirstPrompt + " my file.txt \n" + BlockC(" my file.txt ")},
      {.What = "Backspace",
       .Args = {"2"},
       .Steps = At(FirstPrompt, "\x7fzz.tqt\x7f\x7fxt\r"),
       .Console = FirstPrompt + "zz.tqt\b \b\b \bxt\n" + BlockC("zz.txt")},
      {.What = "Esc clears the line",
       .Args = {"2"},
       .Steps = Script({At(FirstPrompt, "abc\x1b"), {Expect("abc\b \b\b \b\b \b"), Type("zz.txt\r")}}),
       .Console = FirstPrompt + "abc\b \b\b \b\b \bzz.txt\n" + BlockC("zz.txt")},
      // Nothing shows that the lone Esc was taken: a pause keeps it apart from the next keys.
      {.What = "Esc on an empty line",
       .Args = {"2"},
       .Steps = Script({At(FirstPrompt, "\x1b"), {Pause(300), Type("zz.txt\r")}}),
       .Console = FirstPrompt + "zz.txt\n" + BlockC("zz.txt")},
      {.What = "126 characters at most",
       .Args = {"2"},
       .Steps = At(FirstPrompt, n126 + "nnnn\r"),
       .Console = FirstPrompt + n126 + "\n" + BlockC(n126)},
      {.What = "a UTF-8 character is erased as one",
       .Args = {"2"},
       .Steps = At(FirstPrompt, "z\xC3\xA9\x7f\xC3\xA9.txt\r"),
       .Console = FirstPrompt + "z\xC3\xA9\b \b\xC3\xA9.txt\n" + BlockC("z\xC3\xA9.txt")},
      {.What = "characters of three and four bytes",
       .Args = {"2"},
       .Steps = At(FirstPrompt, "\xE2\x82\xAC\xF0\x9F\x98\x80x\x7f\x7f.txt\r"),
       .Console = FirstPrompt + "\xE2\x82\xAC\xF0\x9F\x98\x80x\b \b\b \b.txt\n" + BlockC("\xE2\x82\xAC.txt")},
      {.What = "a UTF-8 character counts as one of the 126",
       .Args = {"2"},
       .Steps = At(FirstPrompt, std::string(125, 'n') + "\xC3\xA9\xC3\xA9\r"),
       .Console = FirstPrompt + std::string(125, 'n') + "\xC3\xA9\n" + BlockC(std::string(125, 'n') + "\xC3\xA9")},
      {.What = "the second name is asked only after the first passed",
       .Args = {"2"},
       .Steps = Script({At(FirstPrompt, "a.txt\r"), At(SecondPrompt, "none\r")}),
       .Console = FirstPrompt + "a.txt\n" + SecondPrompt + "none\n" + BlockC("none")},
  });
}

// Here the names lead to real files, so the totals prove that the bytes typed are the bytes
// opened.
TEST(TypedNames, ReachTheFileSystemAndTheStandardStreams) {
  const std::string totals = Fixture("pair_total.txt");
  // The key typed at the question is not echoed, so Accepted() supplies the line end after it.
  // Where the output name is empty, no file is listed in Written and the totals are expected in
  // Stdout, which CheckRun compares byte for byte.
  RunDialogueCases({
      {.What = "names with a blank and a UTF-8 character, output replaced",
       .Args = {"2"},
       .Steps = Script({At(FirstPrompt, "my data.txt\r"), At(SecondPrompt, "d\xC3\xA9.txt\r"),
                        At(OutputPrompt, "out.txt\r"), At("(Y/N) ", "y")}),
       .Console = FirstPrompt + "my data.txt\n" + SecondPrompt + "d\xC3\xA9.txt\n" + OutputPrompt + "out.txt\n" +
                  BlockD("out.txt") + Accepted(),
       .Written = {{"out.txt", totals}},
       .Extra = {RegularFile("my data.txt", Fixture("pair_first.txt")),
                 RegularFile("d\xC3\xA9.txt", Fixture("pair_second.txt"))}},
      // The empty name stands for standard input: it always exists.
      {.What = "empty first input name",
       .Args = {"2"},
       .Steps = Script({At(FirstPrompt, "\r"), At(SecondPrompt, "b.txt\r"), At(OutputPrompt, "new.txt\r")}),
       .Console = FirstPrompt + "\n" + SecondPrompt + "b.txt\n" + OutputPrompt + "new.txt\n" + Finished,
       .Written = {{"new.txt", totals}},
       .HasStdin = true,
       .Stdin = Fixture("pair_first.txt")},
      // The empty output name exists too (it opens as standard input), so it
      // is asked about; the totals then go to standard output.
      {.What = "empty output name",
       .Args = {"2", "a.txt", "b.txt"},
       .Steps = Script({At(OutputPrompt, "\r"), At("(Y/N) ", "y")}),
       .Console = OutputPrompt + "\n" + BlockD("") + Accepted(),
       .Stdout = totals},
  });
}

// All names come as parameters, so the question is the first thing on the console. Its text is
// followed directly by the line end of Refused() or Accepted(): an echoed key would stand between
// them and fail the comparison.
TEST(OverwriteQuestion, TakesOneKeyWithoutEchoAndStopsOnlyOnN) {
  const std::string totals = Fixture("pair_total.txt");
  const std::vector<std::string> four = {"2", "a.txt", "b.txt", "out.txt"};
  // Ends with "(Y/N) ", the same text the steps wait for before they send the key.
  const std::string question = BlockD("out.txt");
  // Written stays empty, so out.txt must keep its old content. The exit code stays 0: a refusal is
  // no error.
  auto refusedBy = [&](const char* what, const std::string& key) {
    return DialogueCase{.What = what, .Args = four, .Steps = At("(Y/N) ", key), .Console = question + Refused()};
  };
  // Differs from a refusal in the end of the console text and in out.txt, which must now hold the
  // totals.
  auto acceptedBy = [&](const char* what, const std::string& key) {
    return DialogueCase{.What = what,
                        .Args = four,
                        .Steps = At("(Y/N) ", key),
                        .Console = question + Accepted(),
                        .Written = {{"out.txt", totals}}};
  };
  // Only n and N refuse; Enter, a digit, Esc and keys that send several bytes accept. In the cases
  // with six parameters the fifth one contradicts the key, so a run that followed the parameter
  // would end the other way.
  RunDialogueCases({
      refusedBy("n", "n"),
      refusedBy("N", "N"),
      acceptedBy("y", "y"),
      acceptedBy("Y", "Y"),
      acceptedBy("Enter", "\r"),
      acceptedBy("a digit", "7"),
      acceptedBy("a UTF-8 character", "\xC3\xB1"),
      acceptedBy("an arrow key", "\x1b[A"),
      acceptedBy("a function key", "\x1b[15~"),
      acceptedBy("F1", "\x1bOP"),
      acceptedBy("a lone Esc", "\x1b"),
      // With six parameters the key answers, whatever parameter 5 says.
      {.What = "six parameters, key n",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "y", "z"},
       .Steps = At("(Y/N) ", "n"),
       .Console = question + Refused()},
      {.What = "six parameters, key y",
       .Args = {"2", "a.txt", "b.txt", "out.txt", "n", "z"},
       .Steps = At("(Y/N) ", "y"),
       .Console = question + Accepted(),
       .Written = {{"out.txt", totals}}},
  });
}

// A break has to end the run by a normal exit with 255 and no report on standard output. Since
// Signal stays 0, a run killed by SIGINT itself would fail.
TEST(Breaks, CtrlCOrSigintAtAPromptShowsCaretCAndEndsWith255) {
  const std::vector<std::string> four = {"2", "a.txt", "b.txt", "out.txt"};
  // Ctrl-C is typed as the byte 3, while the SIGINT cases send the signal to the waiting program.
  // With a half-typed name the step Expect("ab") comes before the signal: without it the signal
  // could arrive before the echo, and the console would not reliably show "ab^C". At the question
  // out.txt must stay as it was.
  RunDialogueCases({
      {.What = "Ctrl-C at the count", .Steps = At(CountPrompt, "\x03"), .Console = CountPrompt + "^C\n", .Exit = 255},
      {.What = "Ctrl-C in a typed count",
       .Steps = At(CountPrompt, "12\x03"),
       .Console = CountPrompt + "12^C\n",
       .Exit = 255},
      {.What = "Ctrl-C in a typed name",
       .Args = {"2"},
       .Steps = At(FirstPrompt, "a.t\x03"),
       .Console = FirstPrompt + "a.t^C\n",
       .Exit = 255},
      {.What = "Ctrl-C at the output name",
       .Args = {"2", "a.txt", "b.txt"},
       .Steps = At(OutputPrompt, "\x03"),
       .Console = OutputPrompt + "^C\n",
       .Exit = 255},
      {.What = "Ctrl-C at the question",
       .Args = four,
       .Steps = At("(Y/N) ", "\x03"),
       .Console = BlockD("out.txt") + "^C\n",
       .Exit = 255},
      {.What = "SIGINT at the count",
       .Steps = {Expect(CountPrompt), SendSignal(SIGINT)},
       .Console = CountPrompt + "^C\n",
       .Exit = 255},
      {.What = "SIGINT in a typed name",
       .Args = {"2"},
       .Steps = {Expect(FirstPrompt), Type("ab"), Expect("ab"), SendSignal(SIGINT)},
       .Console = FirstPrompt + "ab^C\n",
       .Exit = 255},
      {.What = "SIGINT at the question",
       .Args = four,
       .Steps = {Expect("(Y/N) "), SendSignal(SIGINT)},
       .Console = BlockD("out.txt") + "^C\n",
       .Exit = 255},
  });
}

// These signals must end the run themselves, unlike a break: Signal is set and the exit code is
// not looked at. That the terminal is restored is checked in CheckRun, which compares its settings
// before and after.
TEST(Breaks, SigtermAndSighupAtAPromptLeaveTheTerminalRestored) {
  const std::vector<std::string> four = {"2", "a.txt", "b.txt", "out.txt"};
  // The console ends where the signal met it, with no "^C" and no line end: after the prompt,
  // after the echoed "ab" or after the question.
  RunDialogueCases({
      {.What = "SIGTERM at the count",
       .Steps = {Expect(CountPrompt), SendSignal(SIGTERM)},
       .Console = CountPrompt,
       .Signal = SIGTERM},
      {.What = "SIGHUP in a typed name",
       .Args = {"2"},
       .Steps = {Expect(FirstPrompt), Type("ab"), Expect("ab"), SendSignal(SIGHUP)},
       .Console = FirstPrompt + "ab",
       .Signal = SIGHUP},
      {.What = "SIGTERM at the question",
       .Args = four,
       .Steps = {Expect("(Y/N) "), SendSignal(SIGTERM)},
       .Console = BlockD("out.txt"),
       .Signal = SIGTERM},
      {.What = "SIGHUP at the question",
       .Args = four,
       .Steps = {Expect("(Y/N) "), SendSignal(SIGHUP)},
       .Console = BlockD("out.txt"),
       .Signal = SIGHUP},
  });
}

// Passes false for the terminal, so no case has steps; the answers lie ready in Stdin.
TEST(NoTerminal, PromptsGoToStandardErrorAndAnswersComeFromStandardInput) {
  const std::string totals = Fixture("pair_total.txt");
  // The answers are not echoed here, so neither they nor their line ends appear and the four
  // prompts follow one another directly.
  const std::string prompts = CountPrompt + FirstPrompt + SecondPrompt + OutputPrompt;
  // The carriage returns of CR LF must not become part of the names, or a.txt would not be found.
  // The key at the question needs no line end: a single "y" or "n" at the end of the input is
  // enough. With all four parameters and a new output name nothing is asked, so the run succeeds
  // without any input.
  RunDialogueCases(
      {
          {.What = "whole dialogue",
           .Console = prompts + Finished,
           .Written = {{"new.txt", totals}},
           .HasStdin = true,
           .Stdin = "2\na.txt\nb.txt\nnew.txt\n"},
          {.What = "answers ended by CR LF, key from the input",
           .Console = prompts + BlockD("out.txt") + Accepted(),
           .Written = {{"out.txt", totals}},
           .HasStdin = true,
           .Stdin = "2\r\na.txt\r\nb.txt\r\nout.txt\r\ny"},
          {.What = "refused from the input",
           .Args = {"2", "a.txt", "b.txt", "out.txt"},
           .Console = BlockD("out.txt") + Refused(),
           .HasStdin = true,
           .Stdin = "n"},
          {.What = "parameters only",
           .Args = {"2", "a.txt", "b.txt", "new.txt"},
           .Console = Finished,
           .Written = {{"new.txt", totals}}},
          {.What = "missing input", .Args = {"2", "none"}, .Console = BlockC("none")},
          {.What = "typed count not a number",
           .Console = CountPrompt,
           .Exit = 106,
           .Report = 106,
           .HasStdin = true,
           .Stdin = "x1\n"},
      },
      false);
}

// Each run stops at the first answer that the input cannot supply, so the console ends with the
// prompt or question that was waiting for it.
TEST(NoTerminal, EndOfStandardInputInTheDialogueIsRuntimeError100) {
  // A line counts only with its line end: "2" alone stops with 100 at the count, while
  // "2\na.txt\n" gets as far as the second name. Empty and blank lines are read past under a
  // single prompt until the input runs out. At the question a missing key is no consent: out.txt
  // keeps its old content.
  RunDialogueCases(
      {
          {.What = "no input at all", .Console = CountPrompt, .Exit = 100, .Report = 100},
          {.What = "input ends before the second name",
           .Console = CountPrompt + FirstPrompt + SecondPrompt,
           .Exit = 100,
           .Report = 100,
           .HasStdin = true,
           .Stdin = "2\na.txt\n"},
          {.What = "a last line without its line end",
           .Console = CountPrompt,
           .Exit = 100,
           .Report = 100,
           .HasStdin = true,
           .Stdin = "2"},
          {.What = "only empty lines for the count",
           .Console = CountPrompt,
           .Exit = 100,
           .Report = 100,
           .HasStdin = true,
           .Stdin = "\n\n  \n"},
          {.What = "input ends at the question",
           .Args = {"2", "a.txt", "b.txt", "out.txt"},
           .Console = BlockD("out.txt"),
           .Exit = 100,
           .Report = 100},
      },
      false);
}

}  // namespace
