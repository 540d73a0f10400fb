// Helpers shared by the unit tests: building values from bit images, and
// stop reports that a death test can see.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "pooling/extended.h"
#include "pooling/real6.h"
#include "pooling/float_env.h"
#include "runtime/stop.h"
#include "runtime/system_calls.h"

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

// A test with a scratch folder of its own, the run's floating-point
// environment, and the real system calls put back after it.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFloatEnvironment();
    char pattern[] = "/tmp/bimix-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    Sys = RealSystemCalls;
    std::string command = "rm -rf '" + Folder + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return Folder + "/" + name; }

  std::string Folder;
};

// Runs body in a child with its standard output in a pipe; gives back what
// it wrote there and its exit code (-1 when it did not exit).
inline std::pair<std::string, int> RunCapturingStandardOutput(const std::function<void()>& body) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    body();
    _exit(99);
  }
  close(pipeFds[1]);
  std::string output;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
