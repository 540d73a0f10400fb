// The console's key events as keys (see console_keys.h).
#include "platform/win32/console_keys.h"

#include "platform/win32/wide_text.h"

namespace {

// The first half of a character beyond U+FFFF, waiting for its second.
wchar_t HighSurrogate = 0;

bool IsModifierOnly(WORD vk) {
  switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN: case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

Key KeyOfCharacter(uint32_t c) {
  Key key{{0, 0, 0, 0}, 0};
  key.Length = uint8_t(EncodeUtf8(c, key.Bytes));
  return key;
}

}  // namespace

bool KeyOfConsoleEvent(const KEY_EVENT_RECORD& event, Key& key) {
  // The Enter key, whatever character comes with it (10 with Ctrl).
  if (event.wVirtualKeyCode == VK_RETURN) {
    HighSurrogate = 0;
    key = KeyOfCharacter(KeyEnter);
    return true;
  }
  uint32_t c = uint16_t(event.uChar.UnicodeChar);
  if (c >= 0xD800 && c <= 0xDBFF) {
    HighSurrogate = wchar_t(c);
    return false;
  }
  if (c >= 0xDC00 && c <= 0xDFFF && HighSurrogate != 0) {
    c = 0x10000 + ((uint32_t(HighSurrogate) - 0xD800) << 10) + (c - 0xDC00);
  }
  HighSurrogate = 0;
  if (c == 0) {
    if (IsModifierOnly(event.wVirtualKeyCode)) return false;
    if (event.wVirtualKeyCode == VK_ESCAPE) {
      key = KeyOfCharacter(KeyEscape);
      return true;
    }
    key = Key{{0, 0, 0, 0}, 0};
    return true;
  }
  key = KeyOfCharacter(c);
  return true;
}
