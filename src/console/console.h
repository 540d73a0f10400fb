// What the run needs of a console, whichever face it has: the terminal of the
// console program or the text window of the windowed one.
//
// Texts handed to Write use "\n" as the line end; each face turns it into its
// own (CR LF on a terminal, a new line in the window).  Every operation checks
// for a pending break first, and a failure of the device stops the run.
#pragma once

#include <cstddef>

// A typed line holds at most this many characters; further printable keys are
// ignored.  A character may take up to four bytes (UTF-8 at a terminal).
constexpr int MaxLineCharacters = 126;
constexpr size_t MaxLineBytes = MaxLineCharacters * 4;

struct ConsoleOps {
  // Makes the console ready; called once at start-up, before any other call.
  void (*Start)();
  // One output statement, shown at once.
  void (*Write)(const char* text, size_t length);
  // One edited line, echoed while typed; returns its length in bytes, without
  // the line end.  line holds MaxLineBytes bytes.
  size_t (*ReadLine)(char* line);
  // One key without echo and without waiting for Enter: its character code,
  // or 0 for a key that types no character.
  int (*ReadKey)();
  // Between the blocks of a long read of a file (null: nothing to do): the
  // console's own service (the window handles its events there, so that its
  // break keys reach the run); true when a break key was given.
  bool (*ServiceBetweenBlocks)();
};
