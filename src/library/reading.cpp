// The reading of one sample (see reading.h).
#include "library/reading.h"

#include <memory>

#include "library/caller_float.h"
#include "library/hooks.h"
#include "library/library_errors.h"
#include "library/locator.h"
#include "library/texts.h"
#include "pooling/real6.h"
#include "statsfile/element_scan.h"
#include "statsfile/layout.h"

namespace {

using element_bytes::CR;
using element_bytes::EndOfData;

// One reading under way: the input and what is asked of it, and the
// locator fed the blocks of a file as the input leaves them.
struct Reader {
  SampleInput& Input;
  const SampleOrigin& Origin;
  SampleReading& Reading;
  Locator Left;
  SampleInputHooks InputHooks;
};

bool Interrupted(void* context) { return InterruptAsked(static_cast<Reader*>(context)->Reading.Hooks); }

void Passed(void* context, uint64_t offset, const uint8_t* bytes, size_t length) {
  Locator& left = static_cast<Reader*>(context)->Left;
  if (offset + length <= left.Fed) return;
  const size_t skip = left.Fed > offset ? size_t(left.Fed - offset) : 0;
  left.Feed(bytes + skip, length - skip);
}

// The line and column of the byte at the 0-based offset: bytes anywhere; in
// a file, a byte of the block at hand, or the first byte of a token of
// `token` bytes (which hold no line end) that began in the block before.
void PlaceOf(const Reader& r, uint64_t offset, size_t token, uint64_t& line, uint64_t& column) {
  if (r.Origin.Path == nullptr) {
    LocateInBytes(r.Origin.Bytes, r.Origin.Length, offset, line, column);
    return;
  }
  const SampleInput& input = r.Input;
  if (offset < input.BlockStart) {
    line = column = 0;
    if (offset + token < input.BlockStart) return;
    PlaceOf(r, offset + token, 0, line, column);
    column -= token;
    return;
  }
  Locator at = r.Left;
  const uint64_t within = offset - input.BlockStart;
  at.Feed(input.Block, within < input.Length ? size_t(within) : input.Length);
  line = at.Line;
  column = at.Column;
}

std::string Token(const uint8_t* bytes, size_t length) { return std::string(reinterpret_cast<const char*>(bytes), length); }

// Each element as the reader takes it: its six-byte view, and the finding
// of a token that 64 number bytes in a row ended.
void Scanned(void* context, uint64_t element, const NumberParts& parts, const WatchedToken& token) {
  Reader& r = *static_cast<Reader*>(context);
  SampleReading& reading = r.Reading;
  if (reading.SixByte) {
    Extended value = 0;
    Real6 stored{};
    const bool within = NumberValue(parts, &value) && ExtendedToReal6(value, stored);
    if (reading.Views.size() < element) {
      reading.Views.resize(element);
      reading.Beyond.resize(element);
    }
    reading.Views[element - 1] = stored;
    reading.Beyond[element - 1] = within ? 0 : 1;
    if (!within && reading.FirstBeyond.Element == 0) {
      ReadPlace& place = reading.FirstBeyond;
      place.Element = element;
      place.Offset = token.Offset + 1;
      PlaceOf(r, token.Offset, token.Length, place.Line, place.Column);
      place.Token = Token(token.Bytes, token.Length);
    }
  }
  if (token.Length == MaxTokenLength && token.Next > 32)
    GiveNote(reading.Hooks, BIMIX_WARNING, BIMIX_NOTE_TOKEN_SPLIT, r.Origin.Label(), reading.Sample, element,
             ElementDescription(reading.Variables, element) +
                 ": 64 number bytes in a row end its number, and the number bytes after them are read as the "
                 "next element");
}

// The error of a failed reading, with its place.
int FailReading(Reader& r, const InputFault& fault, bimix_error* error) {
  SampleReading& reading = r.Reading;
  reading.FailedElement = fault.Element;
  reading.FailedAtCheck = fault.AtCheck;
  if (fault.Kind == InputFaultKind::ReadFailed) return FailFile(error, BIMIX_OP_READ, fault.SystemError);
  if (fault.Kind == InputFaultKind::None) {
    // More elements than the most variables have.
    if (error != nullptr) {
      error->element = fault.Element;
      error->expected = reading.MaxVariables;
    }
    return Fail(error, BIMIX_BAD_COUNT, 0);
  }
  const bool malformed = fault.Kind == InputFaultKind::Malformed;
  if (error != nullptr) {
    error->element = fault.Element;
    error->offset = fault.Offset + 1;
    PlaceOf(r, fault.Offset, malformed ? fault.TokenLength : 0, error->line, error->column);
  }
  if (malformed) {
    NameToken(error, Token(fault.Token, fault.TokenLength));
    return Fail(error, BIMIX_BAD_NUMBER, 106);
  }
  // What ended the data is the byte where the element was looked for.
  const SampleInput& input = r.Input;
  const int next = input.Position < input.Length ? input.Block[input.Position] : -1;
  if (error != nullptr)
    error->ending = next == CR ? BIMIX_END_EMPTY_LINE : next == EndOfData ? BIMIX_END_CTRL_Z : BIMIX_END_OF_FILE;
  return Fail(error, BIMIX_NOT_ENOUGH, 0);
}

// With a note hook: whether numbers follow the size, by the element rules
// (the data end at an empty line or 26).  A failure to read there is no
// failure of the sample, which is complete: the look just ends.
void LookPastSize(Reader& r, uint64_t count) {
  if (!NotesWanted(r.Reading.Hooks)) return;
  if (ElementFollows(r.Input) && SkipSeparators(r.Input))
    GiveNote(r.Reading.Hooks, BIMIX_WARNING, BIMIX_NOTE_DATA_AFTER_SIZE, r.Origin.Label(), r.Reading.Sample,
             count + 1,
             ElementDescription(r.Reading.Variables, count + 1) + ": numbers follow the sample size, and are ignored");
}

// Opens the input with the reader's hooks (an open that a signal
// interrupted asks them, as a read does).
int Open(Reader& r, bimix_error* error) {
  if (r.Origin.Path == nullptr) {
    OpenSampleMemory(r.Input, r.Origin.Bytes, r.Origin.Length, &r.InputHooks);
    return BIMIX_OK;
  }
  const int opened = OpenSampleInput(r.Input, r.Origin.Path, &r.InputHooks);
  return opened == 0 ? BIMIX_OK : FailFile(error, BIMIX_OP_OPEN, opened);
}

}  // namespace

int ReadSample(SampleInput& input, const SampleOrigin& origin, SampleReading& reading,
               std::vector<ExactNumber>& elements, bimix_error* error) {
  if (error != nullptr) {
    NameFile(error, origin.Label());
    error->sample = reading.Sample;
    error->variables = reading.Variables;
  }
  Reader r{input, origin, reading, Locator{}, SampleInputHooks{}};
  r.InputHooks = SampleInputHooks{Interrupted, origin.Path != nullptr ? Passed : nullptr, &r};
  if (const int opened = Open(r, error)) return opened;

  const bool inferring = reading.Variables < 0;
  const int64_t count = inferring ? -1 : LayoutElementCount(reading.Variables);
  reading.Found = -1;
  reading.Views.clear();
  reading.Beyond.clear();
  reading.FirstBeyond = ReadPlace{};
  reading.FailedElement = 0;
  reading.FailedAtCheck = false;
  if (reading.SixByte && !inferring) {
    reading.Views.resize(size_t(count));
    reading.Beyond.assign(size_t(count), 0);
  }
  const ElementWatcher watcher{Scanned, &r, !reading.SixByte};
  const bool watching = reading.SixByte || NotesWanted(reading.Hooks);
  InputFault fault;
  bool read;
  {
    const CallerFloatScope arithmetic;
    const int64_t limit = reading.JustCount ? int64_t(reading.Limit) : LayoutElementCount(reading.MaxVariables);
    read = ReadElements(input, count, limit, elements, fault, watching ? &watcher : nullptr);
  }
  int kind = BIMIX_OK;
  if (reading.JustCount && !read && fault.Kind == InputFaultKind::None) {
    reading.Count = reading.Limit + 1;  // more than the limit
  } else if (reading.JustCount && read) {
    reading.Count = elements.size();
  } else if (!read) {
    kind = FailReading(r, fault, error);
  } else if (inferring && !VariablesOfElementCount(elements.size(), reading.MaxVariables, reading.Found)) {
    if (error != nullptr) {
      error->element = elements.size();
      error->expected = reading.MaxVariables;
    }
    kind = Fail(error, BIMIX_BAD_COUNT, 0);
  } else {
    if (!inferring) {
      reading.Found = reading.Variables;
      elements.resize(size_t(count));
      LookPastSize(r, uint64_t(count));
    }
    reading.LastToken = Token(fault.Token, fault.TokenLength);
  }
  const int closed = CloseSampleInput(input);
  if (kind == BIMIX_OK && closed != 0) kind = FailFile(error, BIMIX_OP_CLOSE, closed);
  return kind;
}

bimix_stats* StatsOfReading(const SampleOrigin& origin, SampleReading& reading, std::vector<ExactNumber>& elements) {
  std::unique_ptr<bimix_stats> stats(new bimix_stats);
  stats->Variables = reading.Found;
  stats->Values = std::move(elements);
  stats->Views = std::move(reading.Views);
  stats->Beyond = std::move(reading.Beyond);
  stats->Name = origin.Label();
  stats->FirstBeyond = std::move(reading.FirstBeyond);
  return stats.release();
}
