// The logic of TextWindow (see text_window.h).
//
// Write rules, one Latin-1 character at a time, at the cursor:
//
//   32..255   stored at the cursor, which moves one column right; reaching
//             column 80 starts a new line
//   CR (13)   a new line
//   BS (8)    past column 0: one column back, and that cell becomes blank
//   BEL (7)   the warning beep
//   others    ignored, LF (10) among them, so CR LF gives one new line
//
// A new line puts the cursor on column 0 of the next line; on the last line
// the top line of the grid is dropped instead and the last line is blank.
//
// Keys that scroll the view (they never answer a read):
//
//   Left / Right         one column;  with Ctrl: one view's width
//   Up / Down            one line (also with Ctrl)
//   Page Up / Page Down  one view's height (also with Ctrl)
//   Home / End           the first / last columns;  with Ctrl: the top /
//                        bottom lines
//
// States: absent (start-up until the first output or input), active (the
// program's path as title), inactive ("(Inactive %s)" after a plain halt,
// until the user closes the window), closed (after the window's destruction).
#include "console/text_window.h"

#include <cstdio>
#include <cstring>

#include "console/line_editor.h"
#include "console/window_charset.h"
#include "platform/break_event.h"
#include "platform/key.h"
#include "platform/process.h"
#include "stop/break_action.h"
#include "stop/stop.h"

TextWindowRecord TextWindow;

namespace {

// The line being typed in the window.
LineEditor Editor;

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t Bell = 7;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void Repaint() {
  if (TextWindow.Exists) TextWindow.Face->Repaint();
}

void ClearGridAndCursor() {
  memset(TextWindow.Grid, ' ', sizeof TextWindow.Grid);
  TextWindow.CursorColumn = TextWindow.CursorLine = 0;
  TextWindow.OriginColumn = TextWindow.OriginLine = 0;
}

void CreateWindowIfAbsent() {
  if (TextWindow.Exists) return;
  ClearGridAndCursor();
  TextWindow.Face->Create();
  TextWindow.Exists = true;
  Repaint();
}

// The window's destruction: the grid released, cursor and origin back at 0, 0,
// and the run's end announced to the next service.
void DestroyWindow() {
  if (TextWindow.Exists) TextWindow.Face->Destroy();
  TextWindow.Exists = false;
  TextWindow.Focused = false;
  TextWindow.Reading = false;
  ClearGridAndCursor();
  TextWindow.QuitPosted = true;
}

void NewLine() {
  TextWindow.CursorColumn = 0;
  if (TextWindow.CursorLine < GridLines - 1) {
    ++TextWindow.CursorLine;
    return;
  }
  memmove(TextWindow.Grid[0], TextWindow.Grid[1], (GridLines - 1) * GridColumns);
  memset(TextWindow.Grid[GridLines - 1], ' ', GridColumns);
}

void WriteCharacter(uint8_t c) {
  if (c >= 32) {
    TextWindow.Grid[TextWindow.CursorLine][TextWindow.CursorColumn] = c;
    if (++TextWindow.CursorColumn == GridColumns) NewLine();
  } else if (c == CarriageReturn) {
    NewLine();
  } else if (c == KeyBackspace) {
    if (TextWindow.CursorColumn > 0) {
      --TextWindow.CursorColumn;
      TextWindow.Grid[TextWindow.CursorLine][TextWindow.CursorColumn] = ' ';
    }
  } else if (c == Bell) {
    TextWindow.Face->Beep();
  }
}

// A break removes the caret of a waiting read before the run halts.
void EndReadOnBreak() {
  TextWindow.Reading = false;
  Repaint();
}

// The line editor's echo in the window.
void EchoShow(const uint8_t* bytes, size_t count) { WindowWrite(bytes, count); }
void EchoErase() { WindowWrite(&KeyBackspace, 1); }
void EchoEndLine() { WindowWrite(&CarriageReturn, 1); }

constexpr LineEditorRules WindowRules{false};
constexpr LineEcho WindowEcho{EchoShow, EchoErase, EchoEndLine};

// Between the blocks of a long read of a file: the window's events are
// handled (painting, scrolling, keys into the type-ahead), and a break key
// is a break of the read.  A close command given meanwhile still takes
// effect at the next console operation.
bool ServiceBetweenBlocksOfARead() {
  if (!TextWindow.Exists || TextWindow.QuitPosted) return false;
  TextWindow.Face->HandlePending();
  return TextWindow.BreakRequested;
}

// --- the console operations -------------------------------------------------

void Start() {
  ResetTextWindow();
  // The title from the program's own path (which the run's messages obtain
  // for themselves where they show it).
  char path[ProgramPathCapacity];
  ObtainProgramPath(path, sizeof path);
  SetWindowTitle(path);
  AddExitStep(InactiveWait);
  SetBreakAction(EndReadOnBreak);
}

// The run's texts are UTF-8 with "\n" as the line end; the window shows them
// in Latin-1 with CR as the line end.
void Write(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  uint8_t chunk[256];
  size_t used = 0;
  size_t at = 0;
  while (at < length) {
    if (bytes[at] == '\n') {
      chunk[used++] = CarriageReturn;
      ++at;
    } else {
      Utf8Step step = DecodeUtf8(bytes + at, length - at);
      chunk[used++] = Latin1ForStep(step);
      at += step.Length;
    }
    if (used == sizeof chunk) {
      WindowWrite(chunk, used);
      used = 0;
    }
  }
  WindowWrite(chunk, used);
  ServiceMessages();
}

size_t ReadLine(char* line) {
  uint8_t typed[MaxLineCharacters];
  size_t count = WindowReadLine(typed);
  return Utf8FromLatin1(typed, count, line);
}

int ReadKey() { return WindowReadKey(); }

}  // namespace

const ConsoleOps WindowConsole = {Start, Write, ReadLine, ReadKey, ServiceBetweenBlocksOfARead};

void UseWindowFace(const WindowFace* face) { TextWindow.Face = face; }

void ResetTextWindow() {
  const WindowFace* face = TextWindow.Face;
  memset(&TextWindow, 0, sizeof TextWindow);
  TextWindow.Face = face;
  ClearGridAndCursor();
  TextWindow.ViewColumns = GridColumns;
  TextWindow.ViewLines = GridLines;
  TextWindow.AutoTracking = true;
  TextWindow.CheckBreak = true;
}

void SetWindowTitle(const char* path) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(path);
  size_t length = strlen(path);
  size_t at = 0;
  int used = 0;
  while (at < length && used < MaxTitleCharacters) {
    Utf8Step step = DecodeUtf8(bytes + at, length - at);
    TextWindow.Title[used++] = char(Latin1ForStep(step));
    at += step.Length;
  }
  TextWindow.Title[used] = '\0';
}

void WindowWrite(const uint8_t* characters, size_t count) {
  CreateWindowIfAbsent();
  for (size_t i = 0; i < count; ++i) WriteCharacter(characters[i]);
  if (TextWindow.AutoTracking) TrackCursor();
  Repaint();
}

void TrackCursor() {
  int column = TextWindow.OriginColumn;
  int line = TextWindow.OriginLine;
  if (TextWindow.CursorColumn < column) column = TextWindow.CursorColumn;
  if (TextWindow.CursorColumn >= column + TextWindow.ViewColumns)
    column = TextWindow.CursorColumn - TextWindow.ViewColumns + 1;
  if (TextWindow.CursorLine < line) line = TextWindow.CursorLine;
  if (TextWindow.CursorLine >= line + TextWindow.ViewLines) line = TextWindow.CursorLine - TextWindow.ViewLines + 1;
  ScrollWindowTo(column, line);
}

void TypeCharacter(uint8_t character) {
  if (TextWindow.CheckBreak && character == KeyBreak) {
    TextWindow.BreakRequested = true;
    return;
  }
  if (TextWindow.TypeAheadCount < TypeAheadCapacity) TextWindow.TypeAhead[TextWindow.TypeAheadCount++] = character;
}

void TypeText(const char* text, size_t length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t at = 0;
  while (at < length) {
    Utf8Step step = DecodeUtf8(bytes + at, length - at);
    if (step.Valid && step.CodePoint <= 0xFF) TypeCharacter(uint8_t(step.CodePoint));
    at += step.Length;
  }
}

void PressBreakKey() {
  if (TextWindow.CheckBreak) TextWindow.BreakRequested = true;
}

void PressScrollKey(ScrollKey key, bool withCtrl) {
  int column = TextWindow.OriginColumn;
  int line = TextWindow.OriginLine;
  switch (key) {
    case ScrollKey::Left: column -= withCtrl ? TextWindow.ViewColumns : 1; break;
    case ScrollKey::Right: column += withCtrl ? TextWindow.ViewColumns : 1; break;
    case ScrollKey::Up: line -= 1; break;
    case ScrollKey::Down: line += 1; break;
    case ScrollKey::PageUp: line -= TextWindow.ViewLines; break;
    case ScrollKey::PageDown: line += TextWindow.ViewLines; break;
    case ScrollKey::Home: (withCtrl ? line : column) = 0; break;
    case ScrollKey::End: (withCtrl ? line : column) = withCtrl ? GridLines : GridColumns; break;
  }
  ScrollWindowTo(column, line);
}

void ScrollWindowTo(int column, int line) {
  TextWindow.OriginColumn = Clamp(column, 0, GridColumns - TextWindow.ViewColumns);
  TextWindow.OriginLine = Clamp(line, 0, GridLines - TextWindow.ViewLines);
  Repaint();
}

void SetViewSize(int columns, int lines) {
  TextWindow.ViewColumns = Clamp(columns, 1, GridColumns);
  TextWindow.ViewLines = Clamp(lines, 1, GridLines);
  ScrollWindowTo(TextWindow.OriginColumn, TextWindow.OriginLine);
}

void SetWindowFocus(bool focused) {
  TextWindow.Focused = focused;
  Repaint();
}

void CloseWindowByUser() { DestroyWindow(); }

bool ServiceMessages() {
  if (!TextWindow.QuitPosted) {
    CreateWindowIfAbsent();
    TextWindow.Face->HandlePending();
  }
  // A closed window ends the run as a break does; with the window gone there
  // is no inactive state, so the program ends at once.
  if (TextWindow.QuitPosted || TextWindow.BreakRequested || BreakRaised()) ActOnBreak();
  return TextWindow.TypeAheadCount > 0;
}

uint8_t WindowReadKey() {
  if (TextWindow.AutoTracking) TrackCursor();
  if (!ServiceMessages()) {
    TextWindow.Reading = true;
    Repaint();
    do TextWindow.Face->WaitForEvent();
    while (!ServiceMessages());
    TextWindow.Reading = false;
    Repaint();
  }
  uint8_t character = TextWindow.TypeAhead[0];
  --TextWindow.TypeAheadCount;
  memmove(TextWindow.TypeAhead, TextWindow.TypeAhead + 1, size_t(TextWindow.TypeAheadCount));
  return character;
}

size_t WindowReadLine(uint8_t* line) {
  StartLine(Editor);
  for (;;) {
    Key key{{WindowReadKey()}, 1};
    if (EditLine(Editor, key, WindowRules, WindowEcho)) break;
  }
  if (TextWindow.AutoTracking) TrackCursor();
  memcpy(line, Editor.Bytes, Editor.Length);
  return Editor.Length;
}

void CloseWindowAndEnd() {
  if (TextWindow.Exists) DestroyWindow();
  Halt(0);
}

void InactiveWait() {
  if (!TextWindow.Exists || ErrorLocationSet()) return;
  char title[sizeof InactiveTitleTemplate + MaxTitleCharacters];
  snprintf(title, sizeof title, InactiveTitleTemplate, TextWindow.Title);
  TextWindow.Face->ShowTitle(title);
  TextWindow.CheckBreak = false;
  // An interrupt from outside ends the wait as the close command would.
  while (!TextWindow.QuitPosted && !BreakRaised()) TextWindow.Face->WaitForEvent();
}
