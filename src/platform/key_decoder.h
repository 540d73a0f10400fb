// Keys from a stream of bytes: a terminal's, or standard input's where the
// process has no console.  The bytes a key sends:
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
// The decoding is the same on every system; each room gives the bytes.
#pragma once

#include "platform/key.h"

constexpr int EscapeWaitMs = 60;

// A stream of bytes.  ReadByte waits at most waitMs milliseconds (without
// limit when waitMs is negative) and gives the byte (0..255); otherwise it
// gives -1 with outcome 0 when nothing came in time, or -1 with the outcome
// of files.h (FileInterrupted, an error number, or ConsoleInputEnded at the
// end of the stream).
struct ByteSource {
  int (*ReadByte)(int waitMs, int& outcome);
};

struct KeyDecoder {
  const ByteSource* Source;
  int Pushed;    // a byte read ahead and given back, or -1
  bool AfterCR;  // the last byte was a CR
};

void StartKeyDecoder(KeyDecoder& decoder, const ByteSource* source);

// Decodes the next key; gives 0, or the outcome of a failed wait for its
// first byte.
int DecodeKey(KeyDecoder& decoder, Key& key);
