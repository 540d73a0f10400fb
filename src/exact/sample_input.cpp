// bimix-pool's and the library's reading of a sample file (see
// sample_input.h): the one element scanner with a sink of exact numbers.
#include "exact/sample_input.h"

#include <cstring>

#include "runtime/fast_paths.h"
#include "statsfile/element_reader.h"
#include "statsfile/element_scan.h"
#include "statsfile/number_scan.h"

namespace {

bool NotInterrupted(void*) { return false; }

InputSettings SettingsOf(const SampleInputHooks* hooks) {
  InputSettings settings{&SystemFileOperations, InterruptHook{}, SampleBlockSize};
  if (hooks != nullptr) {
    settings.Hook = InterruptHook{hooks->Interrupted != nullptr ? hooks->Interrupted : NotInterrupted, hooks->Context};
    settings.Watch = BlockWatch{hooks->Passed, hooks->Context};
  }
  return settings;
}

}  // namespace

int OpenSampleInput(SampleInput& input, const char* name, const SampleInputHooks* hooks) {
  const Outcome opened = OpenTextInput(input, SettingsOf(hooks), name);
  return opened.Kind == OutcomeKind::Break ? FileInterrupted : opened.Number;
}

void OpenSampleMemory(SampleInput& input, const void* bytes, size_t length, const SampleInputHooks* hooks) {
  OpenTextMemory(input, SettingsOf(hooks), bytes, length);
}

int CloseSampleInput(SampleInput& input) { return CloseTextInput(input).Number; }

namespace {

// The sink of the exact reading: each token's exact number in the element
// it is read for, its bytes kept where a report may show them (a token that
// is no number, the last element), and the watcher shown its pieces.
struct ExactSink {
  ExactNumber* Number;
  InputFault& Fault;
  const TextInput& Input;
  const ElementWatcher* Watcher;
  uint64_t Element;
  bool KeepToken;

  void Keep(const uint8_t* token, size_t length) {
    if (token != Fault.Token) memcpy(Fault.Token, token, length);
    Fault.TokenLength = length;
  }

  // A plain decimal, scanned where it lies as the reader's quick scan takes
  // it; a watcher is shown the pieces of every token, which only Token makes,
  // unless it looks only for 64-byte tokens, which a plain decimal never is.
  // Inline in the scanner's loop: it takes nearly every element.
  [[gnu::always_inline]] size_t CommonToken(const uint8_t* at, const uint8_t* end) {
    if (!FastPathsBuilt || (Watcher != nullptr && !Watcher->SplitsOnly)) return 0;
    CommonForm form;
    const size_t length = ScanCommonForm(at, end, form);
    if (length == 0) return 0;
    if (KeepToken) Keep(at, length);
    ExactNumberOfCommonForm(form, *Number);
    return length;
  }

  int Token(const uint8_t* token, size_t length, uint64_t offset) {
    NumberParts parts;
    const bool valid = ScanNumberToken(token, length, &parts) && NumberFitsExtended(parts);
    if (!valid || KeepToken) Keep(token, length);
    if (!valid) {
      Fault.Offset = offset;
      return InvalidNumericFormat;
    }
    ExactNumberOf(parts, *Number);
    if (Watcher != nullptr) {
      // The byte after the token (-1 at the physical end): the scanner has
      // taken the token, so it is the next one of the input.
      const int next = Input.Position < Input.Length ? Input.Block[Input.Position] : -1;
      Watcher->Scanned(Watcher->Context, Element, parts, WatchedToken{token, length, offset, next});
    }
    return 0;
  }

  void DataEnd(DataEnding, uint64_t offset) { Fault.Offset = offset; }
};

bool Fail(const SampleInput& input, InputFaultKind kind, uint64_t element, InputFault& fault) {
  fault.Element = element;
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
  ExactSink sink{nullptr, fault, input, watcher, 0, false};
  for (int64_t k = 0; toTheEnd || k < count; ++k) {
    const uint64_t element = uint64_t(k) + 1;
    if (toTheEnd && k >= limit) {
      // More elements than the limit allows: the data must end here.
      const bool more = ElementFollows(input) && SkipSeparators(input);
      fault.Offset = InputOffset(input);
      if (!more && input.Failure == 0) {
        elements.resize(size_t(k));
        return true;
      }
      return Fail(input, more ? InputFaultKind::None : InputFaultKind::Missing, element, fault);
    }
    if (toTheEnd && elements.size() <= size_t(k)) elements.resize(size_t(k) + 1);
    sink.Number = &elements[size_t(k)];
    sink.Element = element;
    sink.KeepToken = toTheEnd || k + 1 == count;
    bool atCheck = false;
    const Outcome outcome = NextElement(input, sink, &atCheck);
    if (outcome.Ok()) continue;
    switch (outcome.Kind) {
      case OutcomeKind::NotEnough:
        if (toTheEnd) {
          elements.resize(size_t(k));
          return true;
        }
        fault.AtCheck = atCheck;
        return Fail(input, InputFaultKind::Missing, element, fault);
      case OutcomeKind::Stop:
        if (outcome.Number == InvalidNumericFormat && input.Failure == 0)
          return Fail(input, InputFaultKind::Malformed, element, fault);
        fault.Offset = InputOffset(input);
        return Fail(input, InputFaultKind::ReadFailed, element, fault);
      case OutcomeKind::Break:
      case OutcomeKind::Done:
        fault.Offset = InputOffset(input);
        return Fail(input, InputFaultKind::ReadFailed, element, fault);
    }
  }
  return true;
}
