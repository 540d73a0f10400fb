// bimix-pool's and the library's reading of a sample statistics file: the
// one element scanner of every reader (statsfile/element_reader.h) with a
// sink that takes each element as the exact value of its text, by the
// number syntax (statsfile/number_syntax.h).  Nothing here ends the run:
// every failure comes back as an InputFault for the caller to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/exact_number.h"
#include "platform/files.h"
#include "statsfile/text_input.h"

// The input of bimix-pool and of the library: the one input of every reader
// (statsfile/text_input.h), over the system's files in blocks of 64 kB.
using SampleInput = TextInput;
constexpr size_t SampleBlockSize = MaxInputBlock;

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

// Opens name (the empty name: standard input); gives the outcome of the
// platform's open (FileInterrupted when the hooks asked to stop while it
// waited).
int OpenSampleInput(SampleInput& input, const char* name, const SampleInputHooks* hooks = nullptr);

// Reads the bytes [bytes, bytes + length) as a file holding them.
void OpenSampleMemory(SampleInput& input, const void* bytes, size_t length, const SampleInputHooks* hooks = nullptr);

// Closes a file that OpenSampleInput opened; gives the outcome.
int CloseSampleInput(SampleInput& input);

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
