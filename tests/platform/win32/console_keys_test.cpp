// The console's key events as the dialogue's keys.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/console_keys.h"

namespace {

// Fields not set here, such as the scan code, stay zero from the initialisation.
KEY_EVENT_RECORD Event(WORD virtualKey, wchar_t character, DWORD controls = 0) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = controls;
  return event;
}

// Takes exactly Length bytes, so a key of length 0 gives an empty string whatever its array holds.
std::string Bytes(const Key& key) { return std::string(reinterpret_cast<const char*>(key.Bytes), key.Length); }

TEST(ConsoleKeysTest, EventsGiveTheirCharactersAndEnterIsEnterWhateverItsCharacter) {
  const struct {
    KEY_EVENT_RECORD Event;
    bool Gives;
    std::string Key;
  } cases[] = {
      {Event('A', L'a'), true, "a"},
      {Event(0, L'\u00e4'), true, "\xC3\xA4"},
      {Event(VK_RETURN, L'\r'), true, "\r"},
      {Event(VK_RETURN, L'\n', LEFT_CTRL_PRESSED), true, "\r"},  // Ctrl+Enter
      {Event(VK_RETURN, L'\n'), true, "\r"},                     // a console fed from a terminal
      {Event(VK_ESCAPE, 0), true, "\x1B"},
      {Event(VK_F1, 0), true, ""},
      {Event(VK_SHIFT, 0), false, ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that an untouched key shows: F1 must bring the length from 4 down to 0.
    Key key{{9, 9, 9, 9}, 4};
    EXPECT_EQ(KeyOfConsoleEvent(c.Event, key), c.Gives) << c.Key;
    // Where no key is given, the contents of key are left open.
    if (c.Gives) {
      EXPECT_EQ(Bytes(key), c.Key);
    }
  }
  // A character beyond U+FFFF comes in two events.
  Key key;
  // The first half gives no key yet and must be remembered for the next call.
  EXPECT_FALSE(KeyOfConsoleEvent(Event(0, wchar_t(0xD83D)), key));
  // Completes the pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
  ASSERT_TRUE(KeyOfConsoleEvent(Event(0, wchar_t(0xDE00)), key));
  EXPECT_EQ(Bytes(key), "\xF0\x9F\x98\x80");
}

}  // namespace
