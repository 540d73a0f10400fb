// Helpers shared by the unit tests: building values from bit images, stop
// reports that a death test can see, and file operations a test can fail.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/files.h"
#include "pooling/extended.h"
#include "pooling/float_env.h"
#include "pooling/real6.h"
#include "runtime/outcome.h"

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

// The Real6 of a value that lies within its range (a test's own values).
inline Real6 Narrowed(Extended value) {
  Real6 stored{};
  EXPECT_TRUE(ExtendedToReal6(value, stored)) << "a value beyond the Real6 range";
  return stored;
}

// GoogleTest shows an Extended as its bit image.
inline void PrintTo(Extended value, std::ostream* out) { *out << BitsText(value); }

// 2^k, exactly, for k in the normal range.
inline Extended Pow2(int k) { return ExtendedOf(uint16_t(16383 + k), uint64_t(1) << 63); }

// An exact value given as a double (every double is an extended value).
inline Extended X(double value) { return ExtendedFromDouble(value); }

// The special values by their bits.
inline Extended Infinity() { return ExtendedOf(0x7FFF, uint64_t(1) << 63); }
inline Extended QuietNaN() { return ExtendedOf(0x7FFF, uint64_t(3) << 62); }
inline Extended SignallingNaN() { return ExtendedOf(0x7FFF, uint64_t(5) << 61); }
// Bytes to standard error at once (through the C library, so that a test
// that makes the program's own file operations fail still sees them; on
// Windows its line ends may come out as CR LF).
inline void WriteToStandardError(const char* text, size_t length) {
  fwrite(text, 1, length, stderr);
  fflush(stderr);
}

// A stop reporter for death tests: the report goes to standard error, where
// the death test's pattern can see it.
inline void ReportToStandardError(const char* text, size_t length) {
  WriteToStandardError(text, length);
  WriteToStandardError("\n", 1);
}

// An outcome as a test shows it: "done", "not enough (input 1, element 3)",
// "stop 106 (input 0, element 2)", "break".
inline std::string OutcomeText(const Outcome& outcome) {
  std::string where;
  if (outcome.Source >= 0 || outcome.Element != 0)
    where = " (input " + std::to_string(outcome.Source) + ", element " + std::to_string(outcome.Element) + ")";
  switch (outcome.Kind) {
    case OutcomeKind::Done: return "done";
    case OutcomeKind::NotEnough: return "not enough" + where;
    case OutcomeKind::Stop: return "stop " + std::to_string(outcome.Number) + where;
    case OutcomeKind::Break: return "break" + where;
  }
  return "?";
}

// The pattern of a stop report with any location (in the simple regular
// expressions that the test framework has on every system).
inline std::string ReportPattern(int number) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at \\w\\w\\w\\w:\\w\\w\\w\\w\\.", number);
  return text;
}

// The whole content of a file ("" when it cannot be read).
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A test with a scratch folder of its own and the run's floating-point
// environment; Ops is its table of file operations, the system's until the
// test changes an entry.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFloatEnvironment();
    std::random_device seed;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && Folder.empty(); ++attempt) {
      auto candidate = base / ("bimix-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate)) Folder = candidate.string();
    }
    ASSERT_FALSE(Folder.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  std::string Path(const std::string& name) const { return Folder + "/" + name; }

  // The names in the folder, hidden ones included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) names.insert(entry.path().filename().string());
    return names;
  }

  std::string Folder;
  FileOperations Ops = SystemFileOperations;
};
