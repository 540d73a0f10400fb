// bimix-pool's reading of a sample file (see sample_input.h).
#include "exact/sample_input.h"

#include "platform/break_event.h"
#include "statsfile/element_scan.h"

int OpenSampleInput(SampleInput& input, const char* name) {
  input.Position = 0;
  input.Length = 0;
  input.BlockStart = 0;
  input.Ended = false;
  input.Failure = 0;
  input.Standard = name[0] == '\0';
  if (input.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) return ClosedStreamError;
    input.File = StandardFile(StandardStream::Input);
    return 0;
  }
  return Files.OpenInput(name, input.File);
}

int CloseSampleInput(SampleInput& input) {
  if (input.Standard) return 0;
  SystemFile closing = input.File;
  input.File = SystemFile{NoFileValue};
  return Files.Close(closing);
}

int RefillSampleInput(SampleInput& input) {
  if (!input.Ended) {
    size_t got = 0;
    const int outcome = Files.Read(input.File, input.Block, SampleBlockSize, got);
    // A break while a read waits (a pipe) fails the read with FileInterrupted,
    // which the caller acts on as the break.
    if (outcome != 0 || got == 0) {
      input.Failure = outcome;
      input.Ended = true;
      return -1;
    }
    input.BlockStart += input.Length;
    input.Position = 0;
    input.Length = got;
    // A break given while the blocks come ends the reading too: a file that
    // never ends (/dev/zero, an endless pipe) can so always be left.
    if (BreakRaised()) {
      input.Failure = FileInterrupted;
      input.Ended = true;
      input.Length = 0;
      return -1;
    }
    return input.Block[0];
  }
  return -1;
}

namespace {

uint64_t OffsetOf(const SampleInput& input) { return input.BlockStart + input.Position; }

bool Fail(SampleInput& input, InputFaultKind kind, uint64_t element, uint64_t offset, InputFault& fault) {
  fault.Element = element;
  fault.Offset = offset;
  fault.SystemError = input.Failure;
  fault.Kind = input.Failure != 0 ? InputFaultKind::ReadFailed : kind;
  return false;
}

}  // namespace

bool ReadElements(SampleInput& input, int64_t count, int64_t limit, std::vector<ExactNumber>& elements,
                  InputFault& fault) {
  fault.Kind = InputFaultKind::None;
  fault.TokenLength = 0;
  const bool toTheEnd = count < 0;
  if (!toTheEnd && elements.size() < size_t(count)) elements.resize(size_t(count));
  for (int64_t k = 0; toTheEnd || k < count; ++k) {
    const uint64_t element = uint64_t(k) + 1;
    if (!ElementFollows(input) || !SkipSeparators(input)) {
      if (toTheEnd && input.Failure == 0) {
        elements.resize(size_t(k));
        return true;
      }
      return Fail(input, InputFaultKind::Missing, element, OffsetOf(input), fault);
    }
    if (toTheEnd && k >= limit) return Fail(input, InputFaultKind::None, element, OffsetOf(input), fault);
    const uint64_t offset = OffsetOf(input);
    fault.TokenLength = TakeToken(input, fault.Token);
    if (input.Failure != 0) return Fail(input, InputFaultKind::ReadFailed, element, offset, fault);
    NumberParts parts;
    if (!ScanNumberToken(fault.Token, fault.TokenLength, &parts) || !NumberFitsExtended(parts))
      return Fail(input, InputFaultKind::Malformed, element, offset, fault);
    if (toTheEnd && elements.size() <= size_t(k)) elements.resize(size_t(k) + 1);
    ExactNumberOf(parts, elements[size_t(k)]);
  }
  return true;
}
