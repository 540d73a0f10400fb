// The shared line editor (see line_editor.h).
#include "console/line_editor.h"

#include <cstring>

namespace {

void RemoveLast(LineEditor& editor, const LineEcho& echo) {
  // The count drops first, so it indexes the last character's length: with lengths 1 and 2, Length
  // goes from 3 to 1. Callers make sure the line is not empty.
  editor.Length -= editor.CharacterLengths[--editor.Characters];
  echo.Erase();
}

}  // namespace

void StartLine(LineEditor& editor) {
  editor.Length = 0;
  editor.Characters = 0;
}

bool EditLine(LineEditor& editor, const Key& key, const LineEditorRules& rules, const LineEcho& echo) {
  if (IsControlKey(key, KeyEnter)) {
    echo.EndLine();
    return true;
  }
  if (IsControlKey(key, KeyBackspace)) {
    if (editor.Characters > 0) RemoveLast(editor, echo);
    return false;
  }
  if (IsControlKey(key, KeyEscape)) {
    // One at a time, so the echo erases each character shown.
    if (rules.EscapeClearsLine)
      while (editor.Characters > 0) RemoveLast(editor, echo);
    return false;
  }
  // The character limit also bounds the bytes: 126 characters of at most four bytes fill Bytes
  // exactly.
  if (key.Length == 0 || key.Bytes[0] < 32 || editor.Characters >= MaxLineCharacters) return false;
  memcpy(editor.Bytes + editor.Length, key.Bytes, key.Length);
  editor.Length += key.Length;
  editor.CharacterLengths[editor.Characters++] = key.Length;
  echo.Show(key.Bytes, key.Length);
  return false;
}
