// An input text file read as a stream of bytes, forward only, through a
// buffer (one system call per block, not per byte).  Every failure of the file
// system stops the run with the system's error number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

constexpr size_t InputBlockSize = 4096;

struct TextInput {
  SystemFile File;
  bool Standard;   // the process's standard input (the empty name): never closed
  bool Ended;      // the physical end was met
  size_t Position;
  size_t Length;
  // Block[Length] is 0 after every fill, so that a scan of the data stops at
  // its end without counting; room past a block, so that eight bytes may be
  // loaded at once from any place up to that 0.
  uint8_t Block[InputBlockSize + 8];
};

// Empties the buffer for a file about to be read from its start; standard
// tells whether it is the process's standard input.
inline void StartTextInput(TextInput& file, bool standard) {
  file.Position = 0;
  file.Length = 0;
  file.Block[0] = 0;
  file.Ended = false;
  file.Standard = standard;
}

// Opens name for reading (the empty name: standard input).
void OpenTextInput(TextInput& file, const char* name);

// Fills an empty block; the next byte, or -1 at the physical end.
int RefillInput(TextInput& file);

// The next byte, or -1 at the physical end; the byte stays unread.
inline int PeekInputByte(TextInput& file) {
  return file.Position < file.Length ? file.Block[file.Position] : RefillInput(file);
}

// Consumes the byte that PeekInputByte returned.
inline void TakeInputByte(TextInput& file) {
  if (file.Position < file.Length) ++file.Position;
}

// The byte source of the element rules (statsfile/element_scan.h).
inline int PeekByteOf(TextInput& file) { return PeekInputByte(file); }
inline void TakeByteOf(TextInput& file) { TakeInputByte(file); }

// Closes the file; a failed close stops the run.
void CloseTextInput(TextInput& file);
