// The shared line editor: what each key does to the line and to the echo,
// under the rules of both faces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/line_editor.h"

namespace {

// Types lists of keys into a LineEditor and compares three results with the expected ones: the
// line it holds, the echo it asked for and whether the line was ended. The functions in Recorder
// write to this one string instead of a screen, with markers for an erase and a line end. Type
// empties it before the first key and copies it into its result, so runs must follow one another.
std::string Echo;

void Show(const uint8_t* bytes, size_t count) { Echo.append(reinterpret_cast<const char*>(bytes), count); }
void Erase() { Echo += "<erase>"; }
void EndLine() { Echo += "<end>"; }
constexpr LineEcho Recorder{Show, Erase, EndLine};

// The text may have at most the 4 bytes that Bytes holds, or the copy runs past it. K("\xC3\xA9")
// gives one key of Length 2.
Key K(const char* bytes) {
  Key key{{0, 0, 0, 0}, uint8_t(strlen(bytes))};
  memcpy(key.Bytes, bytes, key.Length);
  return key;
}
Key Code(uint8_t code) { return Key{{code, 0, 0, 0}, 1}; }
const Key NoCharacter{{0, 0, 0, 0}, 0};

struct Edited {
  std::string Line;
  std::string Echo;
  bool Ended;
};

Edited Type(const std::vector<Key>& keys, bool escapeClears) {
  LineEditor editor;
  StartLine(editor);
  Echo.clear();
  bool ended = false;
  for (const Key& key : keys) {
    // Enter must be the last key of a list: any key typed after it fails here.
    EXPECT_FALSE(ended) << "a key after Enter";
    ended = EditLine(editor, key, LineEditorRules{escapeClears}, Recorder);
  }
  return Edited{std::string(editor.Bytes, editor.Length), Echo, ended};
}

TEST(LineEditorTest, EditsTheLineAsTheKeysSay) {
  const struct {
    const char* What;
    std::vector<Key> Keys;
    bool EscapeClears;
    Edited Expected;
  } cases[] = {
      {"characters and Enter", {K("a"), K("b"), Code(13)}, true, {"ab", "ab<end>", true}},
      {"Backspace removes the last", {K("a"), K("b"), Code(8), K("c")}, true, {"ac", "ab<erase>c", false}},
      {"Backspace on an empty line does nothing", {Code(8), K("x")}, true, {"x", "x", false}},
      {"Esc clears the line at the terminal", {K("a"), K("b"), Code(27), K("c")}, true,
       {"c", "ab<erase><erase>c", false}},
      {"Esc is ignored in the window", {K("a"), Code(27), K("b")}, false, {"ab", "ab", false}},
      {"Tab, Ctrl-Z, other controls and keys that type nothing are ignored",
       {K("a"), Code(9), Code(26), Code(1), NoCharacter, K("b")}, true, {"ab", "ab", false}},
      {"a multi-byte character is one character", {K("\xC3\xA9"), K("t"), K("\xE2\x82\xAC"), Code(8), Code(8)},
       true, {"\xC3\xA9", "\xC3\xA9t\xE2\x82\xAC<erase><erase>", false}},
      {"an 8-bit character is one too", {K("\xE9"), Code(8)}, false, {"", "\xE9<erase>", false}},
  };
  for (const auto& c : cases) {
    Edited got = Type(c.Keys, c.EscapeClears);
    EXPECT_EQ(got.Line, c.Expected.Line) << c.What;
    EXPECT_EQ(got.Echo, c.Expected.Echo) << c.What;
    EXPECT_EQ(got.Ended, c.Expected.Ended) << c.What;
  }
}

TEST(LineEditorTest, TakesAtMost126CharactersAndStillEndsWithEnter) {
  std::vector<Key> keys;
  for (int i = 0; i < 130; ++i) keys.push_back(K("\xC3\xA9"));
  keys.push_back(Code(13));
  Edited got = Type(keys, true);
  // The limit counts characters, not bytes: 126 characters of two bytes are 252 bytes.
  EXPECT_EQ(got.Line.size(), 126u * 2);
  EXPECT_TRUE(got.Ended);
  // After a Backspace there is room for one more.
  keys.clear();
  // The 127th x finds the line full and is dropped. Backspace then removes the 126th, 125 stay,
  // and y fills the line again.
  for (int i = 0; i < 127; ++i) keys.push_back(K("x"));
  keys.push_back(Code(8));
  keys.push_back(K("y"));
  got = Type(keys, true);
  EXPECT_EQ(got.Line, std::string(125, 'x') + "y");
}

}  // namespace
