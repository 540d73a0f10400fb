// bimix_stats_new, bimix_stats_set_text and bimix_stats_set_double: a
// sample built from its values.  A value set from text is the exact value
// the files' number syntax gives it, its six-byte view the read stage's
// conversion of that text; one set from a double is its exact binary value,
// its view the double narrowed to the six-byte real as BimixD narrows any
// extended value.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "bimix.h"
#include "exact/exact_binary.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/stats_object.h"
#include "pooling/real6.h"
#include "statsfile/number_syntax.h"

namespace {

// The exact 1 and its six-byte image.
constexpr Real6 SixByteOne = {{0x81, 0, 0, 0, 0, 0}};

void SetOne(ExactNumber& number) {
  number.Negative = false;
  number.Small = true;
  number.SmallDigits = 1;
  number.Digits = 0;
  number.Exponent = 0;
  number.Places = 0;
}

// The element of a value to set, or 0 after the refusal.
uint64_t ElementToSet(bimix_stats* stats, int field, int i, int j, bimix_error* error) {
  if (stats == nullptr) {
    Refuse(error, "stats is NULL");
    return 0;
  }
  const uint64_t element = ElementOfField(stats->Variables, field, i, j);
  if (element == 0)
    Refuse(error, "field " + std::to_string(field) + " [" + std::to_string(i) + "][" + std::to_string(j) +
                      "] is no value of a sample of " + std::to_string(stats->Variables) + " variables");
  return element;
}

void Store(bimix_stats& stats, uint64_t element, const ExactNumber& value, bool within, const Real6& view) {
  const size_t k = size_t(element - 1);
  stats.Values[k] = value;
  stats.Views[k] = view;
  stats.Beyond[k] = within ? 0 : 1;
  if (stats.FirstBeyond.Element == element) stats.FirstBeyond = ReadPlace{};
  // Its values are no longer the bytes a run wrote.
  stats.Written.clear();
}

}  // namespace

extern "C" {

bimix_stats* bimix_stats_new(int n, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (n < 0 || n > BIMIX_MAX_POOL_VARIABLES) {
      Refuse(error, "n is " + std::to_string(n) + ", not 0 to 500");
      return nullptr;
    }
    std::unique_ptr<bimix_stats> stats(NewStats(n));
    for (int i = 1; i <= n; ++i) {
      const size_t diagonal = size_t(ElementOfField(n, BIMIX_CORRELATION, i, i) - 1);
      SetOne(stats->Values[diagonal]);
      stats->Views[diagonal] = SixByteOne;
    }
    SetOne(stats->Values.back());
    stats->Views.back() = SixByteOne;
    return stats.release();
  });
}

int bimix_stats_set_text(bimix_stats* stats, int field, int i, int j, const char* text, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    const uint64_t element = ElementToSet(stats, field, i, j, error);
    if (element == 0) return BIMIX_BAD_ARGUMENT;
    if (text == nullptr) return Refuse(error, "text is NULL");
    const CallerFloatScope arithmetic;
    const uint8_t* token = reinterpret_cast<const uint8_t*>(text);
    NumberParts parts;
    if (!ScanNumberToken(token, strlen(text), &parts) || !NumberFitsExtended(parts)) {
      if (error != nullptr) {
        error->element = element;
        error->variables = stats->Variables;
      }
      NameToken(error, text);
      return Fail(error, BIMIX_BAD_NUMBER, 106);
    }
    ExactNumber value;
    ExactNumberOf(parts, value);
    Extended extended = 0;
    Real6 view{};
    const bool within = NumberValue(parts, &extended) && ExtendedToReal6(extended, view);
    Store(*stats, element, value, within, view);
    return BIMIX_OK;
  });
}

int bimix_stats_set_double(bimix_stats* stats, int field, int i, int j, double value, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    const uint64_t element = ElementToSet(stats, field, i, j, error);
    if (element == 0) return BIMIX_BAD_ARGUMENT;
    if (!std::isfinite(value)) return Refuse(error, "the value is not finite");
    ExactNumber exact;
    ExactNumberOfDouble(value, exact);
    const CallerFloatScope arithmetic;
    Real6 view{};
    const bool within = ExtendedToReal6(ExtendedFromDouble(value), view);
    Store(*stats, element, exact, within, view);
    return BIMIX_OK;
  });
}

}  // extern "C"
