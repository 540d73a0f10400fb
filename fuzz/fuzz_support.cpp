// The shared part of the fuzz targets (see fuzz_support.h).
#include "fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pooling/float_env.h"

namespace {

// The x87 environment as fnstenv stores it in 64-bit mode (28 bytes).
struct FloatEnvironmentImage {
  uint16_t ControlWord, Unused0;
  uint16_t StatusWord, Unused1;
  uint16_t TagWord, Unused2;
  uint32_t Rest[4];
};

}  // namespace

void InitFuzzTarget() {
  // Once: each case then checks that the one before left the unit clean.
  static bool done = false;
  if (done) return;
  done = true;
  InitFloatEnvironment();
}

void FuzzFailure(const char* format, ...) {
  fputs("fuzz: ", stderr);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
  abort();
}

void CheckFloatUnitClean(const char* where) {
  // fnstenv masks every fault after storing; fldenv puts the image back.
  FloatEnvironmentImage image;
  asm volatile("fnstenv %0\n\tfldenv %0" : "+m"(image)::"memory");
  // Bit 6 is reserved; the unit may read it back as 1.
  if ((image.ControlWord & ~0x0040) != RunControlWord)
    FuzzFailure("after %s the control word is %04X, not %04X", where, image.ControlWord, RunControlWord);
  // Invalid operation, division by zero, overflow, stack fault, error summary.
  if (image.StatusWord & 0x00CD)
    FuzzFailure("after %s fault flags are pending: status word %04X", where, image.StatusWord);
  if (image.TagWord != 0xFFFF)
    FuzzFailure("after %s the register stack is not empty: tag word %04X", where, image.TagWord);
}

BitImage BitImageOf(Extended value) {
  ExtendedBits bits = BitsOf(value);
  BitImage image;
  snprintf(image.Text, sizeof image.Text, "%04X:%016llX", bits.SignExponent,
           static_cast<unsigned long long>(bits.Significand));
  return image;
}
