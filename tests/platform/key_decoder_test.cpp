// The keys of a terminal's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_device.h"
#include "platform/key_decoder.h"

namespace {

// Feeds fixed byte strings to a KeyDecoder through an in-memory source and compares the resulting
// keys as hex text. Decode fills Pending and rewinds Taken, the state that ReadPending consumes,
// before it asks for the first key.
std::string Describe(const Key& key) {
  if (key.Length == 0) return "<none>";
  std::string text;
  for (int i = 0; i < key.Length; ++i) {
    char hex[4];
    // Two digits keep a leading zero, so 0x08 reads "08", and the bytes C3 A9 join as "C3A9".
    snprintf(hex, sizeof hex, "%02X", key.Bytes[i]);
    text += hex;
  }
  return text;
}

// The bytes of a test, given one by one; nothing more comes after them.
std::string Pending;
size_t Taken;

int ReadPending(int, int& outcome) {
  outcome = 0;
  // The cast keeps high bytes positive: 0xC3 gives 195, which cannot be mistaken for the -1 of the
  // end.
  if (Taken < Pending.size()) return uint8_t(Pending[Taken++]);
  outcome = ConsoleInputEnded;
  return -1;
}

const ByteSource PendingBytes = {ReadPending};

// The keys that the bytes make.
std::vector<std::string> Decode(const std::string& bytes, int keys) {
  Pending = bytes;
  Taken = 0;
  KeyDecoder decoder;
  StartKeyDecoder(decoder, &PendingBytes);
  std::vector<std::string> got;
  // Stops at the expected number of keys, since a call past the last key returns ConsoleInputEnded
  // instead of 0.
  for (int i = 0; i < keys; ++i) {
    Key key;
    EXPECT_EQ(DecodeKey(decoder, key), 0);
    got.push_back(Describe(key));
  }
  return got;
}

// The x after an escape sequence shows that the sequence was consumed whole: "\x1b[15~x" gives one
// key without bytes, then 78.
TEST(KeyDecoderTest, DecodesTheBytesOfEachKey) {
  const struct {
    const char* What;
    std::string Bytes;
    std::vector<std::string> Keys;
  } cases[] = {
      {"letters", "ab", {"61", "62"}},
      {"an arrow types nothing", "\x1b[Ax", {"<none>", "78"}},
      {"a modified arrow", "\x1b[1;5Ax", {"<none>", "78"}},
      {"a function key", "\x1b[15~x", {"<none>", "78"}},
      {"F1 in its short form", "\x1bOPx", {"<none>", "78"}},
      {"Alt with a key", "\x1bxy", {"<none>", "79"}},
      {"a lone Esc", "\x1b", {"1B"}},
      {"DEL is Backspace", "\x7f", {"08"}},
      {"CR is Enter", "\r", {"0D"}},
      {"LF is Enter", "\n", {"0D"}},
      {"CR LF is one Enter", "\r\na", {"0D", "61"}},
      {"a UTF-8 character", "\xC3\xA9\xE2\x82\xAC", {"C3A9", "E282AC"}},
      {"a lead byte without its continuation stands alone", "\xC3x", {"C3", "78"}},
      {"Ctrl-C is its byte", "\x03", {"03"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.Bytes, int(c.Keys.size())), c.Keys) << c.What;
}

TEST(KeyDecoderTest, GivesTheOutcomeOfTheEndOfTheInput) {
  Pending = "a";
  Taken = 0;
  KeyDecoder decoder;
  StartKeyDecoder(decoder, &PendingBytes);
  Key key;
  EXPECT_EQ(DecodeKey(decoder, key), 0);
  EXPECT_EQ(DecodeKey(decoder, key), ConsoleInputEnded);
}

}  // namespace
