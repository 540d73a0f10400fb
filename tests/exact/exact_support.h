// Helpers of the exact arithmetic's tests: numbers from their texts, values
// as texts, and sample files' elements from short lists.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exact/exact_number.h"
#include "exact/exact_text.h"
#include "statsfile/number_syntax.h"

inline ExactNumber NumberOf(const std::string& text) {
  NumberParts parts;
  const bool scanned = ScanNumberToken(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &parts);
  EXPECT_TRUE(scanned) << text;
  ExactNumber number;
  ExactNumberOf(parts, number);
  return number;
}

inline std::string TextOf(const ExactValue& x, int decimals = 10) {
  char text[MaxExactTextLength];
  return std::string(text, FormatExactValue(x, decimals, text));
}

// The elements of one sample: means, deviations, correlations line by line.
inline std::vector<ExactNumber> ElementsOf(const std::vector<std::string>& texts) {
  std::vector<ExactNumber> elements;
  for (const std::string& text : texts) elements.push_back(NumberOf(text));
  return elements;
}
