// The one element scanner of the statistics files: the element check and the
// read of an element, by the byte rules of element_scan.h over one input
// (text_input.h), each finding handed to a sink that the caller chooses:
//
//   the six-byte reals of the programs' read stage (reader.h),
//   the exact numbers of bimix-pool and the library (exact/sample_input.h),
//   the places of the tokens and of the end of the data (messages, the page).
//
// A sink has three members:
//
//   size_t CommonToken(const uint8_t* at, const uint8_t* end)
//       a token that begins at `at` in the block, whose data end at `end`
//       (*end is the end byte, BlockEndByte, and eight bytes may be loaded
//       from anywhere before it): the sink may take it there if it is of
//       the common form (number_scan.h) and give its length; 0 hands it to
//       Token
//   int Token(const uint8_t* token, size_t length, uint64_t offset)
//       any token, whole (at most MaxTokenLength bytes), beginning at the
//       file's offset `offset` (from 0): 0 when the sink took it, else the
//       number of the stop it makes (106 for a token that breaks the number
//       syntax, 205 for a value beyond the six-byte real)
//   void DataEnd(DataEnding ending, uint64_t offset)
//       the data end where an element was looked for: what ended them and
//       its offset (the empty line's CR, the byte 26, or one past the last
//       byte for the physical end)
//
// The outcomes: Done; NotEnough when the data end (the sink told how);
// a stop with the sink's number; the input's failure (a failed read's
// number, a break) where its bytes ended early.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/outcome.h"
#include "statsfile/element_scan.h"
#include "statsfile/text_input.h"

// What ended the data.
enum class DataEnding : uint8_t {
  FileEnd,        // the physical end of the file
  EmptyLine,      // an empty line (a CR right after a line end, or a second one at the start)
  EndOfDataByte,  // the byte 26 (Ctrl-Z)
};

namespace element_reader {

constexpr Outcome NotEnough() { return Outcome{OutcomeKind::NotEnough, -1, 0, 0}; }

// The data ended at the next byte (-1, 13 or 26 as PeekInputByte gives it):
// the input's failure, or the end told to the sink.
template <class Sink>
Outcome EndAt(TextInput& input, int next, Sink& sink) {
  if (next < 0 && input.Failure != 0) return InputFailure(input);
  const DataEnding ending = next < 0 ? DataEnding::FileEnd
                            : next == element_bytes::CR ? DataEnding::EmptyLine
                                                        : DataEnding::EndOfDataByte;
  sink.DataEnd(ending, InputOffset(input));
  return NotEnough();
}

// A token's stop number as an outcome.
inline Outcome TokenOutcome(int number) { return number == 0 ? Done() : StopOutcome(number); }

}  // namespace element_reader

// The element check (element_scan.h): Done when an element may follow.
template <class Sink>
Outcome CheckElement(TextInput& input, Sink& sink) {
  if (ElementFollows(input)) return Done();
  return element_reader::EndAt(input, PeekInputByte(input), sink);
}

// Reads one element: the separators are skipped across lines, then the token
// (at most 64 number bytes) goes to the sink; the byte after it stays unread.
// A token that lies whole in the block is handed over where it lies; one that
// reaches the block's end is gathered byte by byte.
template <class Sink>
Outcome ReadElement(TextInput& input, Sink& sink) {
  using namespace element_reader;
  if (!SkipSeparators(input)) return EndAt(input, PeekInputByte(input), sink);
  const uint8_t* const at = input.Block + input.Position;
  const size_t common = sink.CommonToken(at, input.Block + input.Length);
  if (common != 0) {
    input.Position += common;
    return Done();
  }
  const uint64_t offset = InputOffset(input);
  if (const size_t length = TokenInBlock(input, at); length != 0) {
    input.Position += length;
    return TokenOutcome(sink.Token(at, length, offset));
  }
  uint8_t token[MaxTokenLength];
  const size_t length = TakeToken(input, token);
  // A read that failed within the token (or at the byte after it) stops
  // first, whatever the token is.
  if (input.Failure != 0) return InputFailure(input);
  return TokenOutcome(sink.Token(token, length, offset));
}

// The check and the read of one input alone, one element: where both lie in
// the block the sink is handed the token at once.  *endedAtCheck, when
// given, tells whether an end of the data was found by the element check
// (an empty line, 26 or the end right after a line end) or by the read.
template <class Sink>
Outcome NextElement(TextInput& input, Sink& sink, bool* endedAtCheck = nullptr) {
  if (const uint8_t* const at = ElementInBlock(input); at != nullptr) {
    const size_t common = sink.CommonToken(at, input.Block + input.Length);
    if (common != 0) {
      input.Position = size_t(at - input.Block) + common;
      return Done();
    }
    const uint64_t offset = input.BlockStart + size_t(at - input.Block);
    if (const size_t length = TokenInBlock(input, at); length != 0) {
      input.Position = size_t(at - input.Block) + length;
      return element_reader::TokenOutcome(sink.Token(at, length, offset));
    }
  }
  const Outcome checked = CheckElement(input, sink);
  if (endedAtCheck != nullptr) *endedAtCheck = !checked.Ok();
  if (!checked.Ok()) return checked;
  return ReadElement(input, sink);
}
