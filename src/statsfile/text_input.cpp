// The buffered input text file (see text_input.h).
#include "statsfile/text_input.h"

#include <cstring>

#include "statsfile/element_scan.h"

namespace {

void Empty(TextInput& input, const InputSettings& settings, const uint8_t* memory, size_t length, bool standard) {
  input.Settings = settings;
  if (input.Settings.BlockSize == 0 || input.Settings.BlockSize > MaxInputBlock)
    input.Settings.BlockSize = MaxInputBlock;
  input.Memory = memory;
  input.MemoryLength = length;
  input.Standard = standard;
  input.Ended = false;
  input.Failure = 0;
  input.BlockStart = 0;
  input.Position = 0;
  input.Length = 0;
  input.Block[0] = BlockEndByte;
}

// Ends the bytes with the outcome of the read that ended them; the block
// that was passed is left behind, empty, at the offset of the end.
int EndBytes(TextInput& input, int failure) {
  input.Failure = failure;
  input.Ended = true;
  input.BlockStart += input.Length;
  input.Position = 0;
  input.Length = 0;
  input.Block[0] = BlockEndByte;
  return -1;
}

}  // namespace

Outcome OpenTextInput(TextInput& input, const InputSettings& settings, const char* name) {
  Empty(input, settings, nullptr, 0, name[0] == '\0');
  input.File = SystemFile{NoFileValue};
  if (input.Standard) {
    if (StandardStreamClosed(StandardStream::Input)) return StopOutcome(ClosedStreamError);
    input.File = StandardFile(StandardStream::Input);
    return Done();
  }
  // A FIFO's opening that a signal interrupted asks the hook, as a read does.
  int outcome;
  while ((outcome = settings.Ops->OpenInput(name, input.File)) == FileInterrupted) {
    if (settings.Hook.Interrupted()) return BreakOutcome();
  }
  return FileOutcome(outcome);
}

void OpenTextMemory(TextInput& input, const InputSettings& settings, const void* bytes, size_t length) {
  Empty(input, settings, static_cast<const uint8_t*>(bytes), length, false);
  input.File = SystemFile{NoFileValue};
}

void StartTextInput(TextInput& input, const InputSettings& settings, SystemFile file, bool standard) {
  Empty(input, settings, nullptr, 0, standard);
  input.File = file;
}

Outcome CloseTextInput(TextInput& input) {
  if (input.Standard || input.Memory != nullptr || input.File.Value == NoFileValue) return Done();
  const SystemFile closing = input.File;
  input.File = SystemFile{NoFileValue};
  return FileOutcome(input.Settings.Ops->Close(closing));
}

int RefillInput(TextInput& input) {
  if (input.Ended) return -1;
  const BlockWatch& watch = input.Settings.Watch;
  if (watch.Passed != nullptr && input.Length != 0)
    watch.Passed(watch.Context, input.BlockStart, input.Block, input.Length);
  const size_t blockSize = input.Settings.BlockSize;
  for (;;) {
    size_t got = 0;
    int outcome = 0;
    if (input.Memory != nullptr) {
      const uint64_t from = input.BlockStart + input.Length;
      const size_t left = input.MemoryLength - size_t(from);
      got = left < blockSize ? left : blockSize;
      memcpy(input.Block, input.Memory + from, got);
    } else {
      outcome = input.Settings.Ops->Read(input.File, input.Block, blockSize, got);
    }
    if (outcome == FileInterrupted) {
      if (input.Settings.Hook.Interrupted()) return EndBytes(input, FileInterrupted);
      continue;
    }
    if (outcome != 0) return EndBytes(input, outcome);
    if (got == 0) return EndBytes(input, 0);
    input.BlockStart += input.Length;
    input.Position = 0;
    input.Length = got;
    input.Block[got] = BlockEndByte;
    if (input.Settings.Hook.Interrupted()) {
      // The new block is dropped: the bytes end where it began.
      input.Length = 0;
      return EndBytes(input, FileInterrupted);
    }
    return input.Block[0];
  }
}
