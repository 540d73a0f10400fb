// Helpers shared by the unit tests: building values from bit images, and
// stop reports that a death test can see.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pooling/extended.h"
#include "pooling/real6.h"
#include "runtime/stop.h"

// "81 00 00 00 00 00" or "810000000000" -> Real6.
inline Real6 Real6FromHex(const char* hex) {
  Real6 value{};
  int at = 0;
  for (const char* p = hex; *p != '\0' && at < 12;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    unsigned byte;
    sscanf(p, "%2x", &byte);
    value.Bytes[size_t(at / 2)] = uint8_t(byte);
    at += 2;
    p += 2;
  }
  return value;
}

inline std::string HexOf(const Real6& value) {
  char text[13];
  for (int i = 0; i < 6; ++i) snprintf(text + 2 * i, 3, "%02X", value.Bytes[size_t(i)]);
  return text;
}

inline Extended ExtendedOf(uint16_t signExponent, uint64_t significand) {
  return ExtendedFromBits(ExtendedBits{significand, signExponent});
}

inline std::string BitsText(Extended value) {
  ExtendedBits bits = BitsOf(value);
  char text[32];
  snprintf(text, sizeof text, "%04X:%016llX", bits.SignExponent, (unsigned long long)bits.Significand);
  return text;
}

// A stop reporter for death tests: the report goes to standard error, where
// the death test's pattern can see it.
inline void ReportToStandardError(const char* text, size_t length) {
  ssize_t ignored = write(STDERR_FILENO, text, length);
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
}

// The pattern of a stop report with any location.
inline std::string ReportPattern(int number) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.", number);
  return text;
}
