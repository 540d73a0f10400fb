// bimix-pool's reading of a sample statistics file: the reader's byte rules
// (statsfile/element_scan.h) and number syntax (statsfile/number_syntax.h),
// each element taken as the exact value of its text.  Nothing here ends the
// run: every failure comes back as an InputFault for the caller to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/exact_number.h"
#include "platform/files.h"

constexpr size_t SampleBlockSize = 65536;

// What the caller of a reading is asked and told, all optional:
//   Interrupted  asked when a read was interrupted (FileInterrupted: a
//                signal arrived while it waited) and after each block;
//                true ends the reading with FileInterrupted, false goes on
//                (without it, an interrupted read is made again)
//   Passed       shown every block the input leaves for the next one (its
//                offset in the file, its bytes), before it is overwritten
struct SampleInputHooks {
  bool (*Interrupted)(void* context);
  void (*Passed)(void* context, uint64_t offset, const uint8_t* bytes, size_t length);
  void* Context;
};

// An input file read forward through a block, or bytes in memory read the
// same way.
struct SampleInput {
  SystemFile File;
  const uint8_t* Memory;  // the bytes of a memory input, else null
  size_t MemoryLength;
  bool Standard;   // the process's standard input: never closed here
  bool Ended;      // the physical end, or a failed read, was met
  int Failure;     // the outcome of a failed read, else 0
  uint64_t BlockStart;  // the offset of Block[0] in the file
  size_t Position;
  size_t Length;
  // Block[Length] is 0 after every fill, so that a scan of the data in the
  // block stops at its end without counting; room past a block, so that
  // eight bytes may be loaded at once from any place up to that 0.
  uint8_t Block[SampleBlockSize + 8];
  const SampleInputHooks* Hooks = nullptr;  // kept by the openings below
};

// Opens name (the empty name: standard input); gives the outcome of the
// platform's open.
int OpenSampleInput(SampleInput& input, const char* name);

// Reads the bytes [bytes, bytes + length) as a file holding them.
void OpenSampleMemory(SampleInput& input, const void* bytes, size_t length);

// Closes a file that OpenSampleInput opened; gives the outcome.
int CloseSampleInput(SampleInput& input);

int RefillSampleInput(SampleInput& input);
inline int PeekByteOf(SampleInput& input) {
  return input.Position < input.Length ? input.Block[input.Position] : RefillSampleInput(input);
}
inline void TakeByteOf(SampleInput& input) {
  if (input.Position < input.Length) ++input.Position;
}

// What went wrong with an element.
enum class InputFaultKind {
  None,
  Missing,     // the data ended before it (the element check or the read)
  Malformed,   // its token breaks the number syntax or the extended range
  ReadFailed,  // the file system failed a read (SystemError)
};

struct InputFault {
  InputFaultKind Kind;
  uint64_t Element;  // 1-based index of the element in the file
  uint64_t Offset;   // the byte offset (from 0) where it was looked for or began
  bool AtCheck;      // Missing: found by the element check (an empty line,
                     // 26 or the end right after a line end), not the read
  int SystemError;
  size_t TokenLength;
  uint8_t Token[MaxTokenLength];
};

// An element's token: its bytes (valid during the call), where it began
// (from 0), and the byte after it (-1 at the physical end), which is a
// number byte when 64 number bytes in a row were split.
struct WatchedToken {
  const uint8_t* Bytes;
  size_t Length;
  uint64_t Offset;
  int Next;
};

// Shown each element's scanned number (the pieces of its token) as it is
// read, for a reader that wants more of it than its exact value.  A watcher
// that looks only for tokens that 64 number bytes ended (SplitsOnly) may be
// spared the plain decimals of the reader's quick scan, which are shorter.
struct ElementWatcher {
  void (*Scanned)(void* context, uint64_t element, const NumberParts& parts, const WatchedToken& token);
  void* Context;
  bool SplitsOnly = false;
};

// Reads the next `count` elements into elements[0..count); without a count
// (count < 0), every element up to the end of the data (at most `limit`;
// more gives false with the fault's Kind None and Element limit + 1).  False
// with the fault on the first element that fails; on success the fault's
// Token holds the token of the last element read.
bool ReadElements(SampleInput& input, int64_t count, int64_t limit, std::vector<ExactNumber>& elements,
                  InputFault& fault, const ElementWatcher* watcher = nullptr);
