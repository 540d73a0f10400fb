// Keys from the bytes of a terminal (or of standard input when there is no
// terminal).  The bytes a key sends:
//
//   ESC [ p* i* f        a key that types nothing (arrows, Home, F5 ...):
//                        parameters 0x30-0x3F, intermediates 0x20-0x2F, a
//                        final byte 0x40-0x7E; at most 16 bytes are consumed
//   ESC O x              the same (F1-F4, the keypad)
//   ESC x                Alt with a key: types nothing either
//   ESC alone            Esc (27), told apart by nothing following within
//                        EscapeWaitMs
//   127 (DEL)            Backspace (8)
//   10 (LF)              Enter (13), except an LF right after a CR, which
//                        belongs to it
//   C2..F4 + 80..BF ...  one UTF-8 character; a lead byte that its
//                        continuation bytes do not follow stands alone
//   anything else        that byte
//
// At the end of the input a read stops the run with ConsoleInputEnded; a
// failed read with the system's error number; a read that a break interrupted
// acts on the break.
#pragma once

#include "console/key.h"

constexpr int EscapeWaitMs = 60;

// The run-time stop number for console input that has come to its end (no
// terminal, and standard input used up).
constexpr int ConsoleInputEnded = 100;

struct KeySource {
  int Fd;
  int Pushed;        // a byte read ahead and given back, or -1
  bool AfterCR;      // the last byte was a CR
  // Called before every wait for a byte, with SIGINT, SIGTSTP and SIGCONT
  // held until the wait begins (so nothing they report is missed); null: none.
  void (*BeforeWait)();
};

void StartKeySource(KeySource& source, int fd);

Key ReadKeyFrom(KeySource& source);
