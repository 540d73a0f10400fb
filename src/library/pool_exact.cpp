// The bimix_pool functions: bimix-pool's exact pooling of any number of
// samples (exact/exact_totals.h), one sample at a time.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bimix.h"
#include "exact/exact_totals.h"
#include "exact/sample_input.h"
#include "library/input_origin.h"
#include "library/library_errors.h"
#include "statsfile/layout.h"

// The most variables of an exact pool (bimix-pool's).
constexpr int MaxExactVariables = 500;

// Pools samples one after another into exact totals that live in this record between calls. Each
// add call opens Input, and AddSample reads it into Elements, checks it and adds it to Totals;
// bimix_pool_format writes Totals into Text. Input, Elements and Text are working storage used
// again by later calls, so two threads must not work on one pool at once. Totals is started by the
// first accepted sample and holds no result while Samples is 0.
struct bimix_pool {
  int Variables;  // -1 until the first sample gives it
  uint64_t Samples;
  ExactTotals Totals;
  std::vector<ExactNumber> Elements;
  std::string Text;
  SampleInput Input;
};

namespace {


// Reads the opened input and adds its sample.
int AddSample(bimix_pool& pool, const InputOrigin& origin, bimix_error* error) {
  SampleInput& input = pool.Input;
  // A count of -1 leaves the number of elements open up to the limit, and the elements found then
  // decide n. A first sample that is refused leaves Variables at -1, so the next one is inferred
  // afresh.
  const bool inferring = pool.Variables < 0;
  const int64_t count = inferring ? -1 : LayoutElementCount(pool.Variables);
  const int read =
      ReadOriginElements(input, origin, count, LayoutElementCount(MaxExactVariables), pool.Elements, error);
  if (read != BIMIX_OK) return read;
  int n = pool.Variables;
  if (inferring) {
    // The number of elements must fit some n exactly. Two variables take 9 elements (2 means, 2
    // deviations, 4 correlations, the size) and three take 16, so a sample of 10 is refused, with
    // the 10 recorded as its element.
    if (!VariablesOfElementCount(pool.Elements.size(), MaxExactVariables, n)) {
      if (error != nullptr) error->element = pool.Elements.size();
      return Fail(error, BIMIX_NOT_ENOUGH, 0);
    }
  }
  const size_t last = size_t(LayoutElementCount(n) - 1);
  BigInteger size;
  if (SampleSizeOf(pool.Elements[last], size) != SizeProblem::None) {
    // The record counts elements from 1: the size of a two-variable sample has index 8 and is
    // reported as element 9.
    if (error != nullptr) error->element = last + 1;
    return Fail(error, BIMIX_BAD_SIZE, 0);
  }
  // The pool is first changed here, after the checks, so a refused sample leaves its totals and
  // count as they were. Samples decides whether Totals must be started, because Variables may
  // already have been given to bimix_pool_new.
  if (pool.Samples == 0) {
    pool.Variables = n;
    StartExactTotals(pool.Totals, n);
  }
  AddExactTotals(pool.Totals, pool.Elements, size);
  ++pool.Samples;
  return BIMIX_OK;
}

}  // namespace

extern "C" {

bimix_pool* bimix_pool_new(int n) {
  if (n > MaxExactVariables) return nullptr;
  try {
    std::unique_ptr<bimix_pool> pool(new bimix_pool);
    // Every negative n asks for inference and is stored as the one value -1.
    pool->Variables = n < 0 ? -1 : n;
    pool->Samples = 0;
    return pool.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void bimix_pool_free(bimix_pool* pool) { delete pool; }

int bimix_pool_variables(const bimix_pool* pool) { return pool == nullptr ? -1 : pool->Variables; }

uint64_t bimix_pool_samples(const bimix_pool* pool) { return pool == nullptr ? 0 : pool->Samples; }

int bimix_pool_add_path(bimix_pool* pool, const char* path, bimix_error* error) {
  try {
    NoError(error);
    if (pool == nullptr || path == nullptr || path[0] == '\0') return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    NameFile(error, path);
    const int opened = OpenSampleInput(pool->Input, path);
    if (opened != 0) return Fail(error, BIMIX_FILE, opened);
    return AddSample(*pool, InputOrigin{path, nullptr, 0}, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

// Null bytes are accepted with length 0 alone. The name serves the error record only and may be
// null.
int bimix_pool_add_bytes(bimix_pool* pool, const void* bytes, size_t length, const char* name,
                         bimix_error* error) {
  try {
    NoError(error);
    if (pool == nullptr || (bytes == nullptr && length != 0)) return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    NameFile(error, name);
    OpenSampleMemory(pool->Input, bytes, length);
    return AddSample(*pool, InputOrigin{nullptr, bytes, length}, error);
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

// The text handed out is the pool's own storage: the caller must not free it, and it lasts until
// the pool is formatted again or freed. text and length are set on success only.
int bimix_pool_format(bimix_pool* pool, int decimals, const char** text, size_t* length, bimix_error* error) {
  try {
    NoError(error);
    if (pool == nullptr || text == nullptr || length == nullptr || pool->Samples == 0 ||
        decimals < MinDecimals || decimals > MaxDecimals)
      return Fail(error, BIMIX_BAD_ARGUMENT, 0);
    pool->Text.clear();
    int variable = 0;
    switch (FormatExactTotals(pool->Totals, decimals, pool->Text, &variable)) {
      case TotalsProblem::None: break;
      case TotalsProblem::TotalOfOne: return Fail(error, BIMIX_BAD_SIZE, 0);
      case TotalsProblem::NoSpread:
        if (error != nullptr) error->variable = variable;
        return Fail(error, BIMIX_NO_SPREAD, 0);
    }
    *text = pool->Text.data();
    *length = pool->Text.size();
    return BIMIX_OK;
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  }
}

}  // extern "C"
