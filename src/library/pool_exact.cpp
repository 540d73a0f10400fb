// The bimix_pool functions: bimix-pool's exact pooling of any number of
// samples (exact/exact_totals.h), one sample at a time, with the checks of
// impossible statistics (exact/sample_check.h) and the notes of findings;
// the merge of two pools; the result in the layout, as CSV or as JSON
// (pool_tables.h), of the joined sample or within the groups.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/exact_text.h"
#include "exact/exact_totals.h"
#include "exact/sample_check.h"
#include "library/hooks.h"
#include "library/library_errors.h"
#include "library/pool_tables.h"
#include "library/reading.h"
#include "library/texts.h"
#include "statsfile/layout.h"

struct bimix_pool {
  int Variables = -1;  // -1 until the first sample gives it
  uint64_t Samples = 0;
  ExactTotals Totals;
  std::vector<ExactNumber> Elements;
  std::string Text;
  std::unique_ptr<SampleInput> Input;
  bool Hooked = false;
  bimix_hooks Hooks{};
  bool Check = false;
  uint64_t Impossible = 0;

  const bimix_hooks* HooksInForce() const { return Hooked ? &Hooks : nullptr; }
};

namespace {

constexpr int FindingCodes[] = {BIMIX_CHECK_NEGATIVE_SD, BIMIX_CHECK_CORRELATION_RANGE, BIMIX_CHECK_DIAGONAL,
                                BIMIX_CHECK_ASYMMETRIC,   BIMIX_CHECK_NOT_PSD,           BIMIX_CHECK_SIZE_ONE_SPREAD,
                                BIMIX_CHECK_NOT_PSD_AS_WRITTEN};

// A sample being checked: where its findings go.
struct CheckedSample {
  bimix_pool& Pool;
  const char* Name;
  int Variables;
};

void NoteFinding(void* context, const SampleFinding& finding) {
  CheckedSample& sample = *static_cast<CheckedSample*>(context);
  bimix_pool& pool = sample.Pool;
  if (!finding.Warning) ++pool.Impossible;
  const std::string text =
      (finding.Element != 0 ? ElementDescription(sample.Variables, finding.Element) + ": " : std::string()) +
      finding.What;
  GiveNote(pool.HooksInForce(), finding.Warning ? BIMIX_WARNING : BIMIX_IMPOSSIBLE, FindingCodes[int(finding.Kind)],
           sample.Name, pool.Samples + 1, finding.Element, text);
}

// Adds a sample of n variables whose elements are at hand (its size's
// token as written, when it was read).
int AddElements(bimix_pool& pool, int n, const std::vector<ExactNumber>& elements, const char* name,
                const std::string& sizeToken, bimix_error* error) {
  const uint64_t sample = pool.Samples + 1;
  BigInteger size;
  const SizeProblem problem = SampleSizeOf(elements.back(), size);
  if (problem != SizeProblem::None) {
    if (error != nullptr) {
      error->element = elements.size();
      error->variables = n;
      error->sample = sample;
    }
    NameFile(error, name);
    NameToken(error, sizeToken.empty() ? ExactDecimalText(elements.back()) : sizeToken);
    return Fail(error, BIMIX_BAD_SIZE, problem == SizeProblem::TooLarge ? BIMIX_SIZE_TOO_LARGE : BIMIX_SIZE_NOT_WHOLE);
  }
  if (pool.Check) {
    CheckedSample checked{pool, name, n};
    CheckSample(n, elements, size, NoteFinding, &checked);
  }
  if (pool.Samples == 0) {
    pool.Variables = n;
    StartExactTotals(pool.Totals, n);
  }
  AddExactTotals(pool.Totals, elements, size);
  ++pool.Samples;
  return BIMIX_OK;
}

int AddRead(bimix_pool& pool, const SampleOrigin& origin, bimix_error* error) {
  if (!pool.Input) pool.Input.reset(new SampleInput);
  SampleReading reading;
  reading.Variables = pool.Variables;
  reading.Hooks = pool.HooksInForce();
  reading.Sample = pool.Samples + 1;
  const int read = ReadSample(*pool.Input, origin, reading, pool.Elements, error);
  if (read != BIMIX_OK) return read;
  return AddElements(pool, reading.Found, pool.Elements, origin.Label(), reading.LastToken, error);
}

}  // namespace

extern "C" {

bimix_pool* bimix_pool_new(int n) { return bimix_pool_create(n, nullptr); }

bimix_pool* bimix_pool_create(int n, bimix_error* error) {
  NoError(error);
  // Any n below 0 infers it, as release 1.0 took it.
  if (n > BIMIX_MAX_POOL_VARIABLES) {
    Refuse(error, "n is " + std::to_string(n) + ", not 0 to " + std::to_string(BIMIX_MAX_POOL_VARIABLES));
    return nullptr;
  }
  return GuardPointer(error, [&]() -> bimix_pool* {
    std::unique_ptr<bimix_pool> pool(new bimix_pool);
    pool->Variables = n < 0 ? BIMIX_INFER : n;
    return pool.release();
  });
}

void bimix_pool_free(bimix_pool* pool) { delete pool; }

void bimix_pool_set_hooks(bimix_pool* pool, const bimix_hooks* hooks) {
  if (pool == nullptr) return;
  pool->Hooked = hooks != nullptr;
  pool->Hooks = hooks != nullptr ? *hooks : bimix_hooks{};
}

void bimix_pool_set_check(bimix_pool* pool, int on) {
  if (pool != nullptr) pool->Check = on != 0;
}

uint64_t bimix_pool_impossible(const bimix_pool* pool) { return pool == nullptr ? 0 : pool->Impossible; }

int bimix_pool_variables(const bimix_pool* pool) { return pool == nullptr ? -1 : pool->Variables; }

uint64_t bimix_pool_samples(const bimix_pool* pool) { return pool == nullptr ? 0 : pool->Samples; }

int bimix_pool_add_path(bimix_pool* pool, const char* path, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (pool == nullptr || path == nullptr) return Refuse(error, pool == nullptr ? "pool is NULL" : "path is NULL");
    return AddRead(*pool, PathOrigin(path), error);
  });
}

int bimix_pool_add_bytes(bimix_pool* pool, const void* bytes, size_t length, const char* name,
                         bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (pool == nullptr) return Refuse(error, "pool is NULL");
    if (bytes == nullptr && length != 0) return Refuse(error, "bytes is NULL and length is " + std::to_string(length));
    return AddRead(*pool, BytesOrigin(bytes, length, name), error);
  });
}

int bimix_pool_add_stats(bimix_pool* pool, const bimix_stats* stats, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (pool == nullptr || stats == nullptr) return Refuse(error, pool == nullptr ? "pool is NULL" : "stats is NULL");
    if (pool->Variables >= 0 && stats->Variables != pool->Variables) {
      if (error != nullptr) error->sample = pool->Samples + 1;
      NameFile(error, stats->Name.c_str());
      return FailMismatch(error, stats->Variables, pool->Variables);
    }
    return AddElements(*pool, stats->Variables, stats->Values, stats->Name.c_str(), std::string(), error);
  });
}

int bimix_pool_format_as(bimix_pool* pool, int form, int statistics, int decimals, const char* const* names,
                         const char** text, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (pool == nullptr || text == nullptr || length == nullptr)
      return Refuse(error, pool == nullptr ? "pool is NULL" : text == nullptr ? "text is NULL" : "length is NULL");
    if (pool->Samples == 0) return Refuse(error, "no sample has been added");
    if (decimals < MinDecimals || decimals > MaxDecimals)
      return Refuse(error, "decimals is " + std::to_string(decimals) + ", not 1 to 26");
    if (form != BIMIX_FORM_LAYOUT && form != BIMIX_FORM_CSV && form != BIMIX_FORM_JSON)
      return Refuse(error, "form is " + std::to_string(form) + ", not a bimix_form");
    if (statistics != BIMIX_JOINED && statistics != BIMIX_WITHIN)
      return Refuse(error, "statistics is " + std::to_string(statistics) + ", not a bimix_statistics");
    const PooledKind kind = statistics == BIMIX_WITHIN ? PooledKind::Within : PooledKind::Joined;
    std::vector<std::string> tableNames;
    std::string problem;
    if (form != BIMIX_FORM_LAYOUT && !TableNames(pool->Variables, names, tableNames, &problem))
      return Refuse(error, problem);
    pool->Text.clear();
    int variable = 0;
    TotalsProblem outcome;
    if (form == BIMIX_FORM_LAYOUT) {
      outcome = FormatExactTotals(pool->Totals, kind, decimals, pool->Text, &variable);
    } else {
      const PooledStatistics pooled(pool->Totals, kind);
      outcome = pooled.Problem();
      if (outcome == TotalsProblem::None) {
        if (form == BIMIX_FORM_CSV) CsvTable(pooled, decimals, tableNames, pool->Text);
        else JsonTable(pooled, kind == PooledKind::Within, decimals, tableNames, pool->Text);
      }
    }
    switch (outcome) {
      case TotalsProblem::None: break;
      case TotalsProblem::TotalOfOne: return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_TOTAL_OF_ONE);
      case TotalsProblem::NoWithinDegrees: return Fail(error, BIMIX_BAD_SIZE, BIMIX_SIZE_NO_WITHIN);
      case TotalsProblem::NoSpread:
        if (error != nullptr) error->variable = variable;
        return Fail(error, BIMIX_NO_SPREAD, 0);
    }
    const BigInteger& total = ExactTotalSize(pool->Totals);
    if (form == BIMIX_FORM_LAYOUT && total > 65535)
      GiveNote(pool->HooksInForce(), BIMIX_WARNING, BIMIX_NOTE_SIZE_16BIT, "", 0, 0,
               "the total size " + total.str() + " exceeds 65535, and BimixD reads sizes as 16-bit counts");
    *text = pool->Text.data();
    *length = pool->Text.size();
    return BIMIX_OK;
  });
}

int bimix_pool_format(bimix_pool* pool, int decimals, const char** text, size_t* length, bimix_error* error) {
  return bimix_pool_format_as(pool, BIMIX_FORM_LAYOUT, BIMIX_JOINED, decimals, nullptr, text, length, error);
}

int bimix_pool_merge(bimix_pool* pool, const bimix_pool* from, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (pool == nullptr || from == nullptr) return Refuse(error, pool == nullptr ? "pool is NULL" : "from is NULL");
    if (pool == from) return Refuse(error, "a pool cannot be merged into itself");
    if (from->Samples == 0) return BIMIX_OK;
    if (pool->Variables >= 0 && pool->Variables != from->Variables)
      return FailMismatch(error, from->Variables, pool->Variables);
    // The sums of from are taken on the general path from a copy, so that
    // from stays as it was.
    ExactTotals added = from->Totals;
    if (pool->Samples == 0) {
      pool->Variables = from->Variables;
      StartExactTotals(pool->Totals, from->Variables);
    }
    MergeExactTotals(pool->Totals, added);
    pool->Samples += from->Samples;
    pool->Impossible += from->Impossible;
    return BIMIX_OK;
  });
}

bimix_stats* bimix_pool_result(bimix_pool* pool, int decimals, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    const char* text = nullptr;
    size_t length = 0;
    if (bimix_pool_format(pool, decimals, &text, &length, error) != BIMIX_OK) return nullptr;
    std::unique_ptr<SampleInput> input(new SampleInput);
    const SampleOrigin origin = BytesOrigin(text, length, nullptr);
    SampleReading reading;
    reading.Variables = pool->Variables;
    reading.SixByte = true;
    std::vector<ExactNumber> elements;
    if (ReadSample(*input, origin, reading, elements, error) != BIMIX_OK) return nullptr;
    return StatsOfReading(origin, reading, elements);
  });
}

}  // extern "C"
