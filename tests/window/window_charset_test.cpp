// The conversions between UTF-8 and the window's Latin-1.
#include <gtest/gtest.h>

#include <string>

#include "console/window_charset.h"

namespace {

// Checks the decoder on single sequences, then sends each Latin-1 value to UTF-8 and back. The
// decoder gets an explicit length, so a sequence cut off by the end of the text can be tested.
Utf8Step Decode(const std::string& text) {
  return DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(WindowCharsetTest, DecodesStrictUtf8) {
  const struct {
    const char* What;
    std::string Text;
    // Code point, bytes used and validity. A bad sequence yields its first byte with length 1, so
    // decoding can resume at the next byte: E2 82 gives E2, not a skip of both.
    Utf8Step Expected;
  } cases[] = {
      {"ASCII", "A", {0x41, 1, true}},
      {"two bytes", "\xC3\xA9", {0xE9, 2, true}},
      {"the last Latin-1 character", "\xC3\xBF", {0xFF, 2, true}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC, 3, true}},
      {"four bytes", "\xF4\x8F\xBF\xBF", {0x10FFFF, 4, true}},
      {"a lone continuation byte", "\x80", {0x80, 1, false}},
      {"an overlong two-byte form", "\xC1\xBF", {0xC1, 1, false}},
      {"an overlong three-byte form", "\xE0\x9F\xBF", {0xE0, 1, false}},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", {0xF0, 1, false}},
      {"a surrogate", "\xED\xA0\x80", {0xED, 1, false}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xF4, 1, false}},
      {"a lead byte that never starts a character", "\xF8\x88\x80\x80\x80", {0xF8, 1, false}},
      {"a cut sequence", "\xE2\x82", {0xE2, 1, false}},
      {"a sequence broken by ASCII", "\xC3" "A", {0xC3, 1, false}},
  };
  for (const auto& c : cases) {
    Utf8Step step = Decode(c.Text);
    EXPECT_EQ(step.CodePoint, c.Expected.CodePoint) << c.What;
    EXPECT_EQ(step.Length, c.Expected.Length) << c.What;
    EXPECT_EQ(step.Valid, c.Expected.Valid) << c.What;
  }
}

TEST(WindowCharsetTest, EveryLatin1CharacterSurvivesTheRoundTrip) {
  // An int counter, since a uint8_t would wrap to 0 and never reach 256.
  for (int c = 0; c < 256; ++c) {
    const uint8_t character = uint8_t(c);
    // Two bytes are enough, as UTF-8 needs a third from U+0800 on.
    char utf8[2];
    const size_t length = Utf8FromLatin1(&character, 1, utf8);
    EXPECT_EQ(length, c < 0x80 ? 1u : 2u) << c;
    Utf8Step step = DecodeUtf8(reinterpret_cast<const uint8_t*>(utf8), length);
    EXPECT_TRUE(step.Valid) << c;
    EXPECT_EQ(step.Length, length) << c;
    EXPECT_EQ(Latin1ForStep(step), character) << c;
  }
}

}  // namespace
