// The bimix_summary functions: summaries of raw data (exact/summary.h),
// their rows from texts and doubles, their merge, their saved state
// (exact/summary_state.h) and their finish (exact/summary_finish.h) in the
// layout or in the pool's tables (pool_tables.h).
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/exact_text.h"
#include "exact/summary_finish.h"
#include "exact/summary_state.h"
#include "library/hooks.h"
#include "library/library_errors.h"
#include "library/pool_tables.h"
#include "library/reading.h"
#include "library/summary_object.h"
#include "library/texts.h"
#include "runtime/fast_paths.h"
#include "table/field_value.h"

namespace {

int CheckedVariable(const bimix_summary* summary, bimix_error* error) {
  if (summary == nullptr) return Refuse(error, "summary is NULL");
  return BIMIX_OK;
}

// A value of a row that is not summed: where it is.
int FailValue(const bimix_summary& summary, bimix_error* error, bimix_value_problem problem, uint64_t row,
              int variable, const std::string& token) {
  if (error != nullptr) {
    error->element = row;
    error->variable = variable;
    error->variables = summary.Sums->Sums.Variables;
    if (summary.Names) Detail(error, (*summary.Names)[size_t(variable - 1)].c_str());
  }
  NameToken(error, token);
  return Fail(error, BIMIX_BAD_VALUE, problem);
}

std::string VariableText(const bimix_summary& summary, int i) {
  std::string text = "variable " + std::to_string(i);
  if (summary.Names) text += " '" + TokenText((*summary.Names)[size_t(i - 1)].data(), (*summary.Names)[size_t(i - 1)].size()) + "'";
  return text;
}

// The state's n and names.
bimix_summary* NewSummary(int n, std::shared_ptr<const std::vector<std::string>> names) {
  std::unique_ptr<bimix_summary> summary(new bimix_summary);
  StartSummary(summary->Own, n, FastPathsBuilt);
  summary->Names = std::move(names);
  return summary.release();
}

// A quick number where the text is short: its bytes and a 0 after them.
constexpr size_t QuickTextRoom = 64;

// One value of a row as a summary takes it: its observation (number, a
// place for its exact number), or why not.
FieldKind ValueOfText(const char* text, size_t length, ExactNumber& number, Observation& value) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  // The quick form where the text is short enough to be copied with a 0
  // after it, as the quick scan wants.
  if (FastPathsBuilt && length != 0 && length < QuickTextRoom) {
    uint8_t quick[QuickTextRoom + 1];
    memcpy(quick, bytes, length);
    quick[length] = 0;
    QuickNumber q;
    if (ScanQuickNumber(quick, quick + length, 0, q) == length) {
      value = ObservationOfDecimal(q.Negative, q.Digits, q.Places);
      return FieldKind::Number;
    }
  }
  const FieldKind kind = ClassifyField(bytes, length, &number);
  if (kind == FieldKind::Number) value = ObservationOf(number);
  return kind;
}

FieldKind ValueOfDouble(double x, Observation& value) {
  if (std::isnan(x)) return FieldKind::Missing;
  if (std::isinf(x)) return FieldKind::Infinite;
  value = ObservationOfDouble(x);
  return FieldKind::Number;
}

// Adds rows given by columns (see bimix_column): a row with a missing value
// is left out when the summary drops them; any other value that is not a
// number fails the row, the rows before it added.
int AddColumns(bimix_summary& summary, size_t rows, const bimix_column* columns, bimix_error* error) {
  Summary& sums = *summary.Sums;
  const int n = sums.Sums.Variables;
  std::vector<ExactNumber> numbers(static_cast<size_t>(n));
  std::vector<Observation> row(static_cast<size_t>(n));
  for (size_t r = 0; r < rows; ++r) {
    if (sums.Sums.Count == UINT64_MAX) return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_TOO_MANY);
    bool missing = false;
    for (int k = 0; k < n; ++k) {
      const bimix_column& column = columns[k];
      FieldKind kind;
      std::string token;
      if (column.doubles != nullptr) {
        const double x = column.doubles[ptrdiff_t(r) * column.stride];
        kind = ValueOfDouble(x, row[size_t(k)]);
        if (kind != FieldKind::Number) token = std::isnan(x) ? "NaN" : x < 0 ? "-inf" : "inf";
      } else {
        const char* text = column.texts[r];
        const size_t length = text == nullptr ? 0 : column.lengths != nullptr ? column.lengths[r] : strlen(text);
        kind = text == nullptr ? FieldKind::Missing : ValueOfText(text, length, numbers[size_t(k)], row[size_t(k)]);
        if (kind != FieldKind::Number && text != nullptr) token.assign(text, length);
      }
      switch (kind) {
        case FieldKind::Number: break;
        case FieldKind::Missing:
          if (!summary.DropMissing) return FailValue(summary, error, BIMIX_VALUE_MISSING, r + 1, k + 1, token);
          missing = true;
          break;
        case FieldKind::Infinite: return FailValue(summary, error, BIMIX_VALUE_INFINITE, r + 1, k + 1, token);
        case FieldKind::NotANumber: return FailValue(summary, error, BIMIX_VALUE_NOT_A_NUMBER, r + 1, k + 1, token);
      }
    }
    if (missing) {
      ++sums.Sums.Dropped;
      continue;
    }
    AddSummaryRow(sums, row.data());
  }
  return BIMIX_OK;
}

}  // namespace

bool SameVariables(const bimix_summary& a, const bimix_summary& b) {
  if (a.Sums->Sums.Variables != b.Sums->Sums.Variables) return false;
  if (!a.Names || !b.Names) return !a.Names && !b.Names;
  return *a.Names == *b.Names;
}

int FormatSummaryText(const bimix_summary& summary, int form, int decimals, const bimix_hooks* hooks,
                      std::string& text, bimix_error* error) {
  if (form != BIMIX_FORM_LAYOUT && form != BIMIX_FORM_CSV && form != BIMIX_FORM_JSON)
    return Refuse(error, "form is " + std::to_string(form) + ", not a bimix_form");
  if (decimals < MinDecimals || decimals > MaxDecimals)
    return Refuse(error, "decimals is " + std::to_string(decimals) + ", not 1 to 26");
  const SummarySums& sums = SettleSummary(*summary.Sums);
  // The tables name the variables as bimix-pool's do: the summary's names, or x1, x2, ...
  std::vector<std::string> tableNames;
  if (form != BIMIX_FORM_LAYOUT) {
    std::vector<const char*> given;
    if (summary.Names)
      for (const std::string& name : *summary.Names) given.push_back(name.c_str());
    std::string problem;
    if (!TableNames(sums.Variables, summary.Names ? given.data() : nullptr, tableNames, &problem))
      return Refuse(error, problem);
  }
  if (sums.Count == 0) return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_NO_ROWS);
  SummaryValues values;
  std::vector<SummaryFinding> findings;
  FinishSummary(sums, values, findings);
  for (const SummaryFinding& finding : findings) {
    // The layout writes what is undefined as 0, which pools exactly; the
    // tables leave the correlations out, as bimix-pool's do.
    const bool layout = form == BIMIX_FORM_LAYOUT;
    if (finding.Kind == SummaryFindingKind::OneRow) {
      GiveNote(hooks, BIMIX_WARNING, BIMIX_NOTE_ONE_ROW, "", 0, 0,
               layout ? "one row: its standard deviations and correlations are undefined, and are written as 0, "
                        "which pools as the row would"
                      : "one row: its standard deviations and correlations are undefined: the standard deviations "
                        "and covariances are written as 0, the correlations are left out (empty, or null)");
    } else {
      GiveNote(hooks, BIMIX_WARNING, BIMIX_NOTE_NO_SPREAD, "", 0, 0,
               VariableText(summary, finding.Variable) + " has no spread (all its values are equal): " +
                   (layout ? "its correlations are undefined, and are written as 0, which pools as its rows would"
                           : "its correlations are undefined, and are left out (empty, or null)"));
    }
  }
  text.clear();
  if (form == BIMIX_FORM_LAYOUT) {
    LaySummary(values, decimals, text);
  } else {
    const PooledStatistics statistics = SummaryStatistics(values);
    if (form == BIMIX_FORM_CSV) CsvTable(statistics, decimals, tableNames, text);
    else JsonTable(statistics, false, decimals, tableNames, text);
  }
  return BIMIX_OK;
}

extern "C" {

bimix_summary* bimix_summary_new(int n, const char* const* names, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_summary* {
    NoError(error);
    if (n < 0 || n > BIMIX_MAX_SUMMARY_VARIABLES) {
      Refuse(error, "n is " + std::to_string(n) + ", not 0 to " + std::to_string(BIMIX_MAX_SUMMARY_VARIABLES));
      return nullptr;
    }
    std::shared_ptr<std::vector<std::string>> named;
    if (names != nullptr) {
      named = std::make_shared<std::vector<std::string>>();
      for (int i = 0; i < n; ++i) {
        if (names[i] == nullptr) {
          Refuse(error, "name " + std::to_string(i + 1) + " is NULL");
          return nullptr;
        }
        named->emplace_back(names[i]);
      }
    }
    return NewSummary(n, std::move(named));
  });
}

bimix_summary* bimix_summary_copy(const bimix_summary* summary, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_summary* {
    NoError(error);
    if (summary == nullptr) {
      Refuse(error, "summary is NULL");
      return nullptr;
    }
    std::unique_ptr<bimix_summary> copy(new bimix_summary);
    copy->Own = *summary->Sums;
    copy->Names = summary->Names;
    copy->DropMissing = summary->DropMissing;
    return copy.release();
  });
}

void bimix_summary_free(bimix_summary* summary) { delete summary; }

int bimix_summary_variables(const bimix_summary* summary) {
  return summary == nullptr ? -1 : summary->Sums->Sums.Variables;
}

const char* bimix_summary_name(const bimix_summary* summary, int i) {
  if (summary == nullptr || !summary->Names || i < 1 || i > int(summary->Names->size())) return nullptr;
  return (*summary->Names)[size_t(i - 1)].c_str();
}

uint64_t bimix_summary_rows(const bimix_summary* summary) { return summary == nullptr ? 0 : summary->Sums->Sums.Count; }

uint64_t bimix_summary_dropped(const bimix_summary* summary) {
  return summary == nullptr ? 0 : summary->Sums->Sums.Dropped;
}

void bimix_summary_set_drop_missing(bimix_summary* summary, int drop) {
  if (summary != nullptr) summary->DropMissing = drop != 0;
}

int bimix_summary_add_texts(bimix_summary* summary, const char* const* texts, const size_t* lengths,
                            bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (CheckedVariable(summary, error) != BIMIX_OK) return BIMIX_BAD_ARGUMENT;
    const int n = summary->Sums->Sums.Variables;
    if (texts == nullptr && n > 0) return Refuse(error, "texts is NULL");
    for (int k = 0; k < n; ++k)
      if (texts[k] == nullptr) return Refuse(error, "text " + std::to_string(k + 1) + " is NULL");
    std::vector<bimix_column> columns(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) columns[size_t(k)] = bimix_column{nullptr, 0, texts + k, lengths != nullptr ? lengths + k : nullptr};
    return AddColumns(*summary, 1, columns.data(), error);
  });
}

int bimix_summary_add_doubles(bimix_summary* summary, const double* values, size_t rows, ptrdiff_t row_stride,
                              ptrdiff_t column_stride, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (CheckedVariable(summary, error) != BIMIX_OK) return BIMIX_BAD_ARGUMENT;
    const int n = summary->Sums->Sums.Variables;
    if (values == nullptr && rows > 0 && n > 0) return Refuse(error, "values is NULL");
    std::vector<bimix_column> columns(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
      columns[size_t(k)] = bimix_column{rows > 0 ? values + ptrdiff_t(k) * column_stride : values, row_stride, nullptr, nullptr};
    return AddColumns(*summary, rows, columns.data(), error);
  });
}

int bimix_summary_add_columns(bimix_summary* summary, size_t rows, const bimix_column* columns, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (CheckedVariable(summary, error) != BIMIX_OK) return BIMIX_BAD_ARGUMENT;
    const int n = summary->Sums->Sums.Variables;
    if (columns == nullptr && n > 0) return Refuse(error, "columns is NULL");
    for (int k = 0; k < n && rows > 0; ++k)
      if (columns[k].doubles == nullptr && columns[k].texts == nullptr)
        return Refuse(error, "column " + std::to_string(k + 1) + " has neither doubles nor texts");
    return AddColumns(*summary, rows, columns, error);
  });
}

int bimix_classify_text(const char* text, size_t length) {
  if (text == nullptr) return BIMIX_TEXT_MISSING;
  try {
    ExactNumber number;
    switch (ClassifyField(reinterpret_cast<const uint8_t*>(text), length, &number)) {
      case FieldKind::Number: return BIMIX_TEXT_NUMBER;
      case FieldKind::Missing: return BIMIX_TEXT_MISSING;
      case FieldKind::Infinite: return BIMIX_TEXT_INFINITE;
      case FieldKind::NotANumber: break;
    }
  } catch (...) {
    // A number too long for the memory left is still a number's text.
    return BIMIX_TEXT_NUMBER;
  }
  return BIMIX_TEXT_NOT_A_NUMBER;
}

int bimix_summary_merge(bimix_summary* into, const bimix_summary* from, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (into == nullptr || from == nullptr) return Refuse(error, into == nullptr ? "into is NULL" : "from is NULL");
    if (into->Sums->Sums.Variables != from->Sums->Sums.Variables)
      return FailMismatch(error, from->Sums->Sums.Variables, into->Sums->Sums.Variables);
    if (!SameVariables(*into, *from)) {
      Detail(error, "the variables' names differ");
      return FailMismatch(error, from->Sums->Sums.Variables, into->Sums->Sums.Variables);
    }
    if (into == from) {
      // The rows twice: a merge with a copy of itself.
      SummarySums copy = SettleSummary(*from->Sums);
      if (!MergeSummarySums(SettleSummary(*into->Sums), copy)) return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_TOO_MANY);
      return BIMIX_OK;
    }
    const SummarySums& added = SettleSummary(*from->Sums);
    if (!MergeSummarySums(SettleSummary(*into->Sums), added)) return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_TOO_MANY);
    return BIMIX_OK;
  });
}

int bimix_summary_save(const bimix_summary* summary, void* out, size_t capacity, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (summary == nullptr || length == nullptr)
      return Refuse(error, summary == nullptr ? "summary is NULL" : "length is NULL");
    std::string bytes;
    SaveSummaryState(SettleSummary(*summary->Sums), summary->Names.get(), bytes);
    *length = bytes.size();
    if (out == nullptr || capacity < bytes.size())
      return Refuse(error, "the state takes " + std::to_string(bytes.size()) + " bytes, more than the room given");
    memcpy(out, bytes.data(), bytes.size());
    return BIMIX_OK;
  });
}

bimix_summary* bimix_summary_load(const void* bytes, size_t length, int n, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_summary* {
    NoError(error);
    if (bytes == nullptr && length != 0) {
      Refuse(error, "bytes is NULL and length is " + std::to_string(length));
      return nullptr;
    }
    SummarySums sums;
    bool named = false;
    std::vector<std::string> names;
    uint32_t version = 0;
    static constexpr uint8_t None[1] = {0};
    const uint8_t* data = bytes != nullptr ? static_cast<const uint8_t*>(bytes) : None;
    switch (LoadSummaryState(data, length, sums, named, names, &version)) {
      case StateProblem::None: break;
      case StateProblem::NotAState:
        Detail(error, "these bytes are not a summary's state");
        Fail(error, BIMIX_BAD_STATE, BIMIX_STATE_NOT_A_STATE);
        return nullptr;
      case StateProblem::OtherVersion:
        Detail(error, ("a state of version " + std::to_string(version) + ", and this library reads version " +
                       std::to_string(SummaryStateVersion))
                          .c_str());
        Fail(error, BIMIX_BAD_STATE, BIMIX_STATE_VERSION);
        return nullptr;
      case StateProblem::Damaged:
        Detail(error, "a summary's state whose lengths or check are not as written");
        Fail(error, BIMIX_BAD_STATE, BIMIX_STATE_DAMAGED);
        return nullptr;
    }
    if (sums.Variables > BIMIX_MAX_SUMMARY_VARIABLES || (n >= 0 && sums.Variables != n)) {
      FailMismatch(error, sums.Variables, n >= 0 ? n : BIMIX_MAX_SUMMARY_VARIABLES);
      return nullptr;
    }
    std::unique_ptr<bimix_summary> summary(NewSummary(
        sums.Variables, named ? std::make_shared<const std::vector<std::string>>(std::move(names)) : nullptr));
    summary->Own.Sums = std::move(sums);
    return summary.release();
  });
}

int bimix_summary_format(const bimix_summary* summary, int form, int decimals, const bimix_hooks* hooks,
                         char* out, size_t capacity, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (summary == nullptr || length == nullptr)
      return Refuse(error, summary == nullptr ? "summary is NULL" : "length is NULL");
    std::string text;
    const int made = FormatSummaryText(*summary, form, decimals, hooks, text, error);
    if (made != BIMIX_OK) return made;
    *length = text.size();
    if (out == nullptr || capacity < text.size())
      return Refuse(error, "the text takes " + std::to_string(text.size()) + " bytes, more than the room given");
    memcpy(out, text.data(), text.size());
    return BIMIX_OK;
  });
}

bimix_stats* bimix_summary_stats(const bimix_summary* summary, int decimals, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (summary == nullptr) {
      Refuse(error, "summary is NULL");
      return nullptr;
    }
    std::string text;
    if (FormatSummaryText(*summary, BIMIX_FORM_LAYOUT, decimals, nullptr, text, error) != BIMIX_OK) return nullptr;
    std::unique_ptr<SampleInput> input(new SampleInput);
    const SampleOrigin origin = BytesOrigin(text.data(), text.size(), nullptr);
    SampleReading reading;
    reading.Variables = summary->Sums->Sums.Variables;
    reading.SixByte = true;
    std::vector<ExactNumber> elements;
    if (ReadSample(*input, origin, reading, elements, error) != BIMIX_OK) return nullptr;
    return StatsOfReading(origin, reading, elements);
  });
}

}  // extern "C"
