// bimix_stats_image and bimix_stats_from_image: the whole statistics object
// as bytes and back, for a caller that stores a sample and makes it again
// (Python's pickle, a copy sent to another process).  The image is text:
//
//   bimix-stats 1 N COUNT\n
//   name LENGTH:BYTES\n
//   written LENGTH:BYTES\n
//   beyond ELEMENT OFFSET LINE COLUMN LENGTH:TOKEN\n
//   COUNT lines of  SIGN DIGITS EXPONENT PLACES VIEW\n
//
// SIGN is + or -, DIGITS the decimal digits without trailing zeros (0 for
// zero), VIEW the six-byte view as 12 hexadecimal digits or "-" for a value
// beyond the six-byte range.  Every field is read back exactly as written;
// anything else is refused.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bimix.h"
#include "library/library_errors.h"
#include "library/stats_object.h"
#include "statsfile/layout.h"

namespace {

constexpr char Magic[] = "bimix-stats 1 ";
constexpr size_t MostSmallDigits = 18;  // the digits a machine integer holds (exact_number.h)
const char HexDigits[] = "0123456789abcdef";

void PutBlob(std::string& out, const char* label, const std::string& bytes) {
  out += label;
  out += ' ';
  out += std::to_string(bytes.size());
  out += ':';
  out += bytes;
  out += '\n';
}

std::string DigitsOf(const ExactNumber& number) {
  if (!number.Small) return number.Digits.str();
  const int64_t d = number.SmallDigits;
  return std::to_string(d < 0 ? 0 - uint64_t(d) : uint64_t(d));
}

std::string ImageOf(const bimix_stats& stats) {
  std::string out = Magic + std::to_string(stats.Variables) + " " + std::to_string(stats.Values.size()) + "\n";
  PutBlob(out, "name", stats.Name);
  PutBlob(out, "written", stats.Written);
  const ReadPlace& place = stats.FirstBeyond;
  out += "beyond " + std::to_string(place.Element) + " " + std::to_string(place.Offset) + " " +
         std::to_string(place.Line) + " " + std::to_string(place.Column);
  PutBlob(out, "", place.Token);
  for (size_t k = 0; k < stats.Values.size(); ++k) {
    const ExactNumber& value = stats.Values[k];
    out += value.Negative ? '-' : '+';
    out += DigitsOf(value) + " " + std::to_string(value.Exponent) + " " + std::to_string(value.Places) + " ";
    if (stats.Beyond[k] != 0) {
      out += '-';
    } else {
      for (uint8_t byte : stats.Views[k].Bytes) {
        out += HexDigits[byte >> 4];
        out += HexDigits[byte & 15];
      }
    }
    out += '\n';
  }
  return out;
}

// A reader of an image that fails for good at the first field out of place.
struct ImageReader {
  const char* At;
  const char* End;
  bool Good = true;

  bool Literal(const char* text) {
    const size_t length = strlen(text);
    if (!Good || size_t(End - At) < length || memcmp(At, text, length) != 0) return Good = false;
    At += length;
    return true;
  }
  // A decimal integer of at most 19 digits, with a sign when signed.
  int64_t Integer(bool isSigned, char end) {
    bool negative = false;
    if (Good && isSigned && At < End && *At == '-') {
      negative = true;
      ++At;
    }
    uint64_t value = 0;
    size_t digits = 0;
    while (Good && At < End && *At >= '0' && *At <= '9' && digits < 19) {
      value = value * 10 + uint64_t(*At++ - '0');
      ++digits;
    }
    if (digits == 0 || At >= End || *At != end || (isSigned && value > uint64_t(INT32_MAX))) Good = false;
    if (!Good) return 0;
    ++At;
    return negative ? -int64_t(value) : int64_t(value);
  }
  // LENGTH:BYTES and the line end.
  std::string Blob(size_t most) {
    const uint64_t length = uint64_t(Integer(false, ':'));
    if (!Good || length > most || uint64_t(End - At) <= length || At[length] != '\n') {
      Good = false;
      return std::string();
    }
    std::string bytes(At, size_t(length));
    At += length + 1;
    return bytes;
  }
  std::string Digits() {
    const char* start = At;
    while (At < End && *At >= '0' && *At <= '9') ++At;
    if (At == start || At >= End || *At != ' ' || (At - start > 1 && *start == '0')) Good = false;
    if (!Good) return std::string();
    return std::string(start, At++);
  }
  int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    Good = false;
    return 0;
  }
};

bool ReadValue(ImageReader& in, ExactNumber& value, Real6& view, uint8_t& beyond) {
  if (in.At >= in.End || (*in.At != '+' && *in.At != '-')) return in.Good = false;
  value.Negative = *in.At++ == '-';
  const std::string digits = in.Digits();
  value.Exponent = int(in.Integer(true, ' '));
  value.Places = int(in.Integer(true, ' '));
  if (!in.Good) return false;
  const bool zero = digits == "0";
  if (zero && (value.Negative || value.Exponent != 0)) return in.Good = false;
  value.Small = digits.size() <= MostSmallDigits;
  value.SmallDigits = 0;
  value.Digits = 0;
  if (value.Small) {
    const int64_t magnitude = std::stoll(digits);
    value.SmallDigits = value.Negative ? -magnitude : magnitude;
  } else {
    value.Digits = BigInteger(digits);
  }
  if (in.At < in.End && *in.At == '-') {
    beyond = 1;
    view = Real6{};
    ++in.At;
  } else {
    beyond = 0;
    for (uint8_t& byte : view.Bytes) {
      if (in.End - in.At < 2) return in.Good = false;
      byte = uint8_t(in.Hex(in.At[0]) << 4 | in.Hex(in.At[1]));
      in.At += 2;
    }
  }
  return in.Literal("\n");
}

bimix_stats* StatsOfImage(const char* bytes, size_t length) {
  ImageReader in{bytes, bytes + length};
  in.Literal(Magic);
  const int64_t n = in.Integer(false, ' ');
  const int64_t count = in.Integer(false, '\n');
  if (!in.Good || n > BIMIX_MAX_POOL_VARIABLES || count != LayoutElementCount(int(n))) return nullptr;
  std::unique_ptr<bimix_stats> stats(NewStats(int(n)));
  in.Literal("name ");
  stats->Name = in.Blob(sizeof(bimix_error{}.file) - 1);
  in.Literal("written ");
  stats->Written = in.Blob(size_t(std::min<uint64_t>(uint64_t(1) << 40, SIZE_MAX)));
  in.Literal("beyond ");
  ReadPlace& place = stats->FirstBeyond;
  place.Element = uint64_t(in.Integer(false, ' '));
  place.Offset = uint64_t(in.Integer(false, ' '));
  place.Line = uint64_t(in.Integer(false, ' '));
  place.Column = uint64_t(in.Integer(false, ' '));
  place.Token = in.Blob(BIMIX_MAX_TOKEN);
  for (size_t k = 0; in.Good && k < stats->Values.size(); ++k)
    ReadValue(in, stats->Values[k], stats->Views[k], stats->Beyond[k]);
  if (!in.Good || in.At != in.End || place.Element > uint64_t(count)) return nullptr;
  return stats.release();
}

}  // namespace

extern "C" {

int bimix_stats_image(const bimix_stats* stats, char* out, size_t capacity, size_t* length, bimix_error* error) {
  return Guard(error, [&]() -> int {
    NoError(error);
    if (stats == nullptr || length == nullptr) return Refuse(error, stats == nullptr ? "stats is NULL" : "length is NULL");
    const std::string image = ImageOf(*stats);
    *length = image.size();
    if (out == nullptr || capacity < image.size())
      return Refuse(error, "the image takes " + std::to_string(image.size()) + " bytes, more than the room given");
    memcpy(out, image.data(), image.size());
    return BIMIX_OK;
  });
}

bimix_stats* bimix_stats_from_image(const void* bytes, size_t length, bimix_error* error) {
  return GuardPointer(error, [&]() -> bimix_stats* {
    NoError(error);
    if (bytes == nullptr) {
      Refuse(error, "bytes is NULL");
      return nullptr;
    }
    bimix_stats* stats = StatsOfImage(static_cast<const char*>(bytes), length);
    if (stats == nullptr) Refuse(error, "the bytes are not an image of a sample made by bimix_stats_image");
    return stats;
  });
}

}  // extern "C"
