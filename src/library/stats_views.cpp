// The views of a held value: bimix_stats_decimal (its exact value),
// bimix_stats_double (the nearest double), bimix_stats_real6 and
// bimix_stats_size16 (BimixD's six-byte image and 16-bit count), and
// bimix_stats_equal.
#include <cstring>
#include <limits>
#include <string>

#include "bimix.h"
#include "exact/exact_binary.h"
#include "library/caller_float.h"
#include "library/library_errors.h"
#include "library/stats_object.h"
#include "library/texts.h"
#include "pooling/real6.h"

namespace {

// The held value, or null when the field or its indices are out of range.
const ExactNumber* ValueAt(const bimix_stats* stats, int field, int i, int j, uint64_t* element = nullptr) {
  if (stats == nullptr) return nullptr;
  const uint64_t at = ElementOfField(stats->Variables, field, i, j);
  if (element != nullptr) *element = at;
  return at == 0 ? nullptr : &stats->Values[size_t(at - 1)];
}

bool SameNumber(const ExactNumber& a, const ExactNumber& b) {
  if (a.Negative != b.Negative || a.Exponent != b.Exponent || a.Small != b.Small) return false;
  return a.Small ? a.SmallDigits == b.SmallDigits : a.Digits == b.Digits;
}

// The six-byte view of an element; false after filling error with 205.
bool ViewOf(const bimix_stats& stats, uint64_t element, Real6& view, bimix_error* error) {
  const size_t k = size_t(element - 1);
  if (stats.Beyond[k] == 0) {
    view = stats.Views[k];
    return true;
  }
  FailBeyondAt(stats, element, 0, error);
  return false;
}

}  // namespace

std::string ExactDecimalText(const ExactNumber& number) {
  std::string text = number.Negative ? "-" : "";
  text += number.Small ? std::to_string(number.SmallDigits < 0 ? 0 - uint64_t(number.SmallDigits)
                                                               : uint64_t(number.SmallDigits))
                       : number.Digits.str();
  return text + "E" + std::to_string(number.Exponent);
}

extern "C" {

size_t bimix_stats_decimal(const bimix_stats* stats, int field, int i, int j, char* out, size_t capacity) {
  try {
    const ExactNumber* value = ValueAt(stats, field, i, j);
    return GiveText(value == nullptr ? std::string() : ExactDecimalText(*value), out, capacity);
  } catch (...) {
    return GiveText(std::string(), out, capacity);
  }
}

double bimix_stats_double(const bimix_stats* stats, int field, int i, int j) {
  try {
    const ExactNumber* value = ValueAt(stats, field, i, j);
    return value == nullptr ? std::numeric_limits<double>::quiet_NaN() : NearestDouble(*value);
  } catch (...) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

int bimix_stats_real6(const bimix_stats* stats, int field, int i, int j, uint8_t bytes[6], bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    uint64_t element = 0;
    if (ValueAt(stats, field, i, j, &element) == nullptr || bytes == nullptr)
      return Refuse(error, bytes == nullptr ? "bytes is NULL" : stats == nullptr ? "stats is NULL" : "no such value");
    Real6 view;
    if (!ViewOf(*stats, element, view, error)) return BIMIX_ARITHMETIC;
    memcpy(bytes, view.Bytes.data(), 6);
    return BIMIX_OK;
  });
}

int bimix_stats_size16(const bimix_stats* stats, uint16_t* size, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (stats == nullptr || size == nullptr) return Refuse(error, stats == nullptr ? "stats is NULL" : "size is NULL");
    Real6 view;
    if (!ViewOf(*stats, stats->Values.size(), view, error)) return BIMIX_ARITHMETIC;
    const CallerFloatScope arithmetic;
    *size = TruncToCount(Real6ToExtended(view));
    return BIMIX_OK;
  });
}

int bimix_stats_equal(const bimix_stats* a, const bimix_stats* b) {
  if (a == nullptr || b == nullptr || a->Variables != b->Variables) return 0;
  for (size_t k = 0; k < a->Values.size(); ++k)
    if (!SameNumber(a->Values[k], b->Values[k])) return 0;
  return 1;
}

}  // extern "C"
