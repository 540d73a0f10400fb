// An input text file read as a stream of bytes, forward only, through a block
// buffer (one operation of the file system per block, not per byte), or the
// bytes of a memory area read the same way: the one input of every reader of
// the statistics files.
//
// One error policy: nothing here stops or reports anything.  A failed read
// ends the bytes as the physical end would, and the failure stays in the
// input (Failure), for whoever meets that end to give back as its outcome
// (InputFailure).  A read that a signal interrupted while it waited (a pipe,
// a FIFO) asks the input's hook: true ends the bytes with a break, false
// takes the read up again.  After every block the hook is asked again, so a
// file that never ends (/dev/zero, an endless pipe) can always be left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "runtime/outcome.h"

// The largest block an input reads at once, and the block of the programs'
// own read stage (one operation per 4 kB, as the system's buffers go).
constexpr size_t MaxInputBlock = 65536;
constexpr size_t ProgramInputBlock = 4096;

// What a caller may be shown of the bytes: every block the input leaves for
// the next one (its offset in the file, its bytes), before it is overwritten
// (a locator counts lines in them).
struct BlockWatch {
  void (*Passed)(void* context, uint64_t offset, const uint8_t* bytes, size_t length) = nullptr;
  void* Context = nullptr;
};

// How an input reaches its file: the file operations to use, the hook asked
// while it waits and between blocks, the size of its blocks (at most
// MaxInputBlock), and who is shown the blocks passed.
struct InputSettings {
  const FileOperations* Ops;
  InterruptHook Hook;
  size_t BlockSize;
  BlockWatch Watch = {};
};

struct TextInput {
  InputSettings Settings;
  SystemFile File;
  const uint8_t* Memory;  // the bytes of a memory input, else null
  size_t MemoryLength;
  bool Standard;   // the process's standard input (the empty name): never closed here
  bool Ended;      // the physical end, a failed read or a break was met
  int Failure;     // 0, or the outcome of the read that ended the bytes (FileInterrupted: a break)
  uint64_t BlockStart;  // the offset of Block[0] in the file
  size_t Position;
  size_t Length;
  // Block[Length] is the end byte 26 after every fill (BlockEndByte,
  // element_scan.h), so that a scan of the data stops at its end without
  // counting; room past a block, so that eight bytes may be loaded at once
  // from any place up to that byte.
  uint8_t Block[MaxInputBlock + 8];
};

// Opens name for reading (the empty name: standard input) and empties the
// buffer; gives the open's outcome.
Outcome OpenTextInput(TextInput& input, const InputSettings& settings, const char* name);

// Reads the bytes [bytes, bytes + length) as a file holding them.
void OpenTextMemory(TextInput& input, const InputSettings& settings, const void* bytes, size_t length);

// Empties the buffer of a file that is already open, to read it from its
// start (standard: it is the process's standard input).
void StartTextInput(TextInput& input, const InputSettings& settings, SystemFile file, bool standard);

// Closes a file that OpenTextInput opened (nothing for standard input or
// memory); gives the close's outcome.
Outcome CloseTextInput(TextInput& input);

// Fills an empty block; the next byte, or -1 at the end of the bytes.  At
// the end the block is left empty (Length 0) at the offset of the end, so
// that InputOffset stays the offset of the next byte.
int RefillInput(TextInput& input);

// The next byte, or -1 at the end of the bytes; the byte stays unread.
inline int PeekInputByte(TextInput& input) {
  return input.Position < input.Length ? input.Block[input.Position] : RefillInput(input);
}

// Consumes the byte that PeekInputByte returned.
inline void TakeInputByte(TextInput& input) {
  if (input.Position < input.Length) ++input.Position;
}

// The byte source of the element rules (statsfile/element_scan.h).
inline int PeekByteOf(TextInput& input) { return PeekInputByte(input); }
inline void TakeByteOf(TextInput& input) { TakeInputByte(input); }

// The offset in the file of the next byte.
inline uint64_t InputOffset(const TextInput& input) { return input.BlockStart + input.Position; }

// Why the bytes ended early: Done at the physical end, else the failed
// read's outcome (a stop with the system's number, or a break).
inline Outcome InputFailure(const TextInput& input) { return FileOutcome(input.Failure); }
