// TextWindow: the console of the windowed program, a scrolling text window of
// 80 columns by 25 lines.  This file owns its logic, which needs no display:
// the grid of 8-bit characters with its cursor and origin, the write rules,
// the type-ahead buffer, the keys that scroll the view, the waiting reads, the
// states of the window (absent, active, inactive, closed) and its titles, and
// the window's console operations.
//
// Everything the logic needs of the real window goes through a WindowFace:
// creating and destroying it, repainting, the beep, the title, and handling
// the queued events of the desktop.  The face turns those events into calls
// of TypeCharacter, PressScrollKey, ScrollWindowTo, PressBreakKey,
// SetWindowFocus, SetViewSize and CloseWindowByUser.
//
// The window's character set is ISO-8859-1 (Latin-1): the grid, the typed
// characters and the title hold Latin-1 bytes.  What the run writes arrives
// in UTF-8 and a typed line leaves in UTF-8 (window_charset.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"

constexpr int GridColumns = 80;
constexpr int GridLines = 25;
constexpr int TypeAheadCapacity = 64;
constexpr int MaxTitleCharacters = 79;
constexpr char InactiveTitleTemplate[] = "(Inactive %s)";

struct WindowFace;

struct TextWindowRecord {
  uint8_t Grid[GridLines][GridColumns];  // TextGrid, all blanks when created
  int CursorColumn, CursorLine;
  int OriginColumn, OriginLine;  // the cell shown at the view's top left
  int ViewColumns, ViewLines;    // whole cells the view shows (set by the face)
  uint8_t TypeAhead[TypeAheadCapacity];  // typed and not yet read, oldest first
  int TypeAheadCount;
  char Title[MaxTitleCharacters + 1];  // Latin-1, the program's path
  bool Exists;         // the window is on the desktop
  bool Focused;        // it has the keyboard focus
  bool Reading;        // a read waits for a key (the caret shows)
  bool AutoTracking;   // writes and reads scroll the view to the cursor
  bool CheckBreak;     // Ctrl+C and Ctrl+Break are breaks
  bool BreakRequested; // a break key was given; the next service acts on it
  bool QuitPosted;     // the window was destroyed; the run is over
  const WindowFace* Face;  // the real window (UseWindowFace; kept by ResetTextWindow)
};

// The window of the program's process, one record.
extern TextWindowRecord TextWindow;

// What the logic needs of the real window.
struct WindowFace {
  // Puts the window on the desktop, sized for the whole grid, with the title
  // of the record; ends the program when there is no display for it.
  void (*Create)();
  // Takes the window off the desktop.
  void (*Destroy)();
  // The grid, the origin, the caret or the view's size changed.
  void (*Repaint)();
  // The warning beep.
  void (*Beep)();
  // The title changed (Latin-1).
  void (*ShowTitle)(const char* title);
  // Handles every queued event without waiting.
  void (*HandlePending)();
  // Waits for at least one event and handles what is queued.
  void (*WaitForEvent)();
};

void UseWindowFace(const WindowFace* face);

// The record as at start-up: no window, empty type-ahead, tracking and the
// break keys on, the title empty.
void ResetTextWindow();

// The title from a path in the file system's set (UTF-8): converted to
// Latin-1 and cut to MaxTitleCharacters.
void SetWindowTitle(const char* path);

// --- output -----------------------------------------------------------------

// WindowWrite: creates the window if it does not exist, then writes each
// Latin-1 character by the rules in text_window.cpp and tracks the cursor.
void WindowWrite(const uint8_t* characters, size_t count);

// Scrolls the view as little as is needed to show the cursor's cell.
void TrackCursor();

// --- input from the face ----------------------------------------------------

// A typed Latin-1 character: a break while the break keys are on and it is
// Ctrl+C (3), else added to the type-ahead if that has room, else lost.
void TypeCharacter(uint8_t character);

// Typed text as the desktop gives it (UTF-8): each character inside Latin-1
// goes to TypeCharacter; the others are dropped.
void TypeText(const char* text, size_t length);

// Ctrl+Break: a break while the break keys are on.
void PressBreakKey();

// The keys that type nothing and scroll the view, as the scroll bars do.
enum class ScrollKey { Left, Right, Up, Down, Home, End, PageUp, PageDown };
void PressScrollKey(ScrollKey key, bool withCtrl);

// Sets the origin, kept inside the range the view's size allows.
void ScrollWindowTo(int column, int line);

// The face's view now shows this many whole cells (at least one each way).
void SetViewSize(int columns, int lines);

void SetWindowFocus(bool focused);

// The user's close command: the window is destroyed and the run is over.
void CloseWindowByUser();

// --- the run's side ---------------------------------------------------------

// Creates the window if it does not exist, handles every queued event without
// waiting, and acts on a break or a closed window (exit code 255).  True when
// a typed character waits.
bool ServiceMessages();

// The next typed character, waiting for one; nothing is echoed.
uint8_t WindowReadKey();

// One edited line of at most 126 characters, echoed in the window; returns
// its length in Latin-1 characters, without the line end.
size_t WindowReadLine(uint8_t* line);

// The end of a successful run: the window destroyed if it exists, exit code 0.
[[noreturn]] void CloseWindowAndEnd();

// The first exit step: after a plain halt with the window on the desktop, the
// inactive title and the break keys off, until the user closes the window.
void InactiveWait();

// The window's console operations.  Start takes the title from the program's
// own path, registers InactiveWait and the break's action; the window itself
// is created on the first output or input.
extern const ConsoleOps WindowConsole;
