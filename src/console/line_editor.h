// The line editor of both consoles: a typed line, echoed and edited as keys
// arrive.
//
//   Enter (13)        ends the line; the echo moves to the next line
//   Backspace (8)     removes the last character (nothing on an empty line)
//   Esc (27)          clears the line where the face's rules say so, else
//                     ignored
//   a character       stored and echoed while the line holds fewer than 126
//   (first byte >= 32) characters, else ignored
//   anything else     ignored (Tab, Ctrl-Z, other control keys, keys that
//                     type nothing)
//
// A character is counted, echoed and erased as one, whatever number of bytes
// it takes; its bytes reach the line unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "platform/key.h"

struct LineEditorRules {
  bool EscapeClearsLine;
};

// How a face shows the editing.
struct LineEcho {
  void (*Show)(const uint8_t* bytes, size_t count);  // a character typed
  void (*Erase)();                                    // the last character removed
  void (*EndLine)();                                  // Enter
};

struct LineEditor {
  char Bytes[MaxLineBytes];
  size_t Length;
  int Characters;
  uint8_t CharacterLengths[MaxLineCharacters];
};

void StartLine(LineEditor& editor);

// Takes one key; true when it ended the line.
bool EditLine(LineEditor& editor, const Key& key, const LineEditorRules& rules, const LineEcho& echo);
