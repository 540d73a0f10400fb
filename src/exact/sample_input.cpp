// bimix-pool's reading of a sample file (see sample_input.h).
#include "exact/sample_input.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "statsfile/element_scan.h"

namespace {

// Empties the input for reading from the start of its bytes.
void StartSampleInput(SampleInput& input, const uint8_t* memory, size_t length, bool standard) {
  input.Memory = memory;
  input.MemoryLength = length;
  input.Position = 0;
  input.Length = 0;
  input.Block[0] = 0;
  input.BlockStart = 0;
  input.Ended = false;
  input.Failure = 0;
  input.Standard = standard;
}

}  // namespace

int OpenSampleInput(SampleInput& input, const char* name) {
  StartSampleInput(input, nullptr, 0, name[0] == '\0');
  if (input.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) return ClosedStreamError;
    input.File = StandardFile(StandardStream::Input);
    return 0;
  }
  return Files.OpenInput(name, input.File);
}

void OpenSampleMemory(SampleInput& input, const void* bytes, size_t length) {
  input.File = SystemFile{NoFileValue};
  StartSampleInput(input, static_cast<const uint8_t*>(bytes), length, false);
}

int CloseSampleInput(SampleInput& input) {
  if (input.Standard || input.Memory != nullptr) return 0;
  SystemFile closing = input.File;
  input.File = SystemFile{NoFileValue};
  return Files.Close(closing);
}

namespace {

bool StopAsked(const SampleInput& input) {
  return input.Hooks != nullptr && input.Hooks->Interrupted != nullptr && input.Hooks->Interrupted(input.Hooks->Context);
}

}  // namespace

int RefillSampleInput(SampleInput& input) {
  if (input.Ended) return -1;
  if (input.Hooks != nullptr && input.Hooks->Passed != nullptr && input.Length != 0)
    input.Hooks->Passed(input.Hooks->Context, input.BlockStart, input.Block, input.Length);
  size_t got = 0;
  int outcome = 0;
  for (;;) {
    if (input.Memory != nullptr) {
      const uint64_t from = input.BlockStart + input.Length;
      got = input.MemoryLength - size_t(from) < SampleBlockSize ? input.MemoryLength - size_t(from) : SampleBlockSize;
      memcpy(input.Block, input.Memory + from, got);
      break;
    }
    outcome = Files.Read(input.File, input.Block, SampleBlockSize, got);
    // A signal while the read waited (a pipe): the caller says whether to
    // go on.
    if (outcome != FileInterrupted || StopAsked(input)) break;
  }
  if (outcome != 0 || got == 0) {
    input.Failure = outcome;
    input.Ended = true;
    input.BlockStart += input.Length;
    input.Position = 0;
    input.Length = 0;
    input.Block[0] = 0;
    return -1;
  }
  input.BlockStart += input.Length;
  input.Position = 0;
  input.Length = got;
  input.Block[got] = 0;
  // Asked while the blocks come too: a file that never ends (/dev/zero, an
  // endless pipe) can so always be left.
  if (StopAsked(input)) {
    input.Failure = FileInterrupted;
    input.Ended = true;
    input.Length = 0;
    return -1;
  }
  return input.Block[0];
}

namespace {

using element_bytes::CR;
using element_bytes::EndOfData;
using element_bytes::LF;

// The element check and the separators before the next element, all within
// the data in the block, as ElementFollows and SkipSeparators would take
// them: the place where its token begins, or null when any of it needs a
// refill or the end of the data (then nothing is consumed).
const uint8_t* ElementInBlock(const SampleInput& input) {
  const uint8_t* at = input.Block + input.Position;
  const uint8_t* const end = input.Block + input.Length;  // *end == 0
  if (*at == CR) {
    ++at;
    if (*at == LF) ++at;
  }
  if (at >= end || *at == CR || *at == EndOfData) return nullptr;
  while (*at <= 32) {
    if (at == end || *at == EndOfData) return nullptr;
    ++at;
  }
  return at;
}

// The length of the token that begins at `token` in the block, as TakeToken
// would take it; 0 when it may go on in the next block.
size_t TokenInBlock(const SampleInput& input, const uint8_t* token) {
  const uint8_t* const end = input.Block + input.Length;
  const uint8_t* at = token;
  while (*at > 32 && size_t(at - token) < MaxTokenLength) ++at;
  return at == end ? 0 : size_t(at - token);
}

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
                  InputFault& fault, const ElementWatcher* watcher) {
  fault.Kind = InputFaultKind::None;
  fault.AtCheck = false;
  fault.TokenLength = 0;
  const bool toTheEnd = count < 0;
  if (!toTheEnd && elements.size() < size_t(count)) elements.resize(size_t(count));
  for (int64_t k = 0; toTheEnd || k < count; ++k) {
    const uint64_t element = uint64_t(k) + 1;
    const uint8_t* const inBlock = toTheEnd && k >= limit ? nullptr : ElementInBlock(input);
    size_t length = 0;
    if (inBlock != nullptr && FastPathsBuilt && (watcher == nullptr || watcher->SplitsOnly)) {
      // A plain decimal, scanned where it lies as the reader's quick scan
      // takes it (the ending byte in the block too); a watcher is shown the
      // pieces of every token, which only the scans below make, unless it
      // looks only for 64-byte tokens, which a plain decimal never is.
      CommonForm form;
      length = ScanCommonForm(inBlock, input.Block + input.Length, form);
      if (length != 0) {
        if (toTheEnd || k + 1 == count) {
          memcpy(fault.Token, inBlock, length);
          fault.TokenLength = length;
        }
        input.Position = size_t(inBlock + length - input.Block);
        if (toTheEnd && elements.size() <= size_t(k)) elements.resize(size_t(k) + 1);
        ExactNumberOfCommonForm(form, elements[size_t(k)]);
        continue;
      }
    }
    if (inBlock != nullptr && (length = TokenInBlock(input, inBlock)) != 0) {
      // Any other token that lies whole in the block, scanned there; its
      // bytes are kept when a report may show them (a fault, the last
      // element).
      const uint64_t offset = input.BlockStart + size_t(inBlock - input.Block);
      input.Position = size_t(inBlock + length - input.Block);
      NumberParts parts;
      const bool valid = ScanNumberToken(inBlock, length, &parts) && NumberFitsExtended(parts);
      if (!valid || toTheEnd || k + 1 == count) {
        memcpy(fault.Token, inBlock, length);
        fault.TokenLength = length;
      }
      if (!valid) return Fail(input, InputFaultKind::Malformed, element, offset, fault);
      if (toTheEnd && elements.size() <= size_t(k)) elements.resize(size_t(k) + 1);
      ExactNumberOf(parts, elements[size_t(k)]);
      if (watcher != nullptr)
        watcher->Scanned(watcher->Context, element, parts, WatchedToken{inBlock, length, offset, inBlock[length]});
      continue;
    }
    const bool follows = ElementFollows(input);
    if (!follows || !SkipSeparators(input)) {
      if (toTheEnd && input.Failure == 0) {
        elements.resize(size_t(k));
        return true;
      }
      fault.AtCheck = !follows;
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
    if (watcher != nullptr) {
      const int next = input.Position < input.Length ? input.Block[input.Position] : -1;
      watcher->Scanned(watcher->Context, element, parts, WatchedToken{fault.Token, fault.TokenLength, offset, next});
    }
  }
  return true;
}
