// The key decoder (see key_decoder.h for the bytes).
#include "platform/key_decoder.h"

#include "platform/utf8.h"

namespace {

constexpr int MaxSequenceBytes = 16;

// The next byte, waiting for it; -1 with the outcome of a failed wait.
int NextByte(KeyDecoder& decoder, int& outcome) {
  outcome = 0;
  if (decoder.Pushed >= 0) {
    int byte = decoder.Pushed;
    decoder.Pushed = -1;
    return byte;
  }
  for (;;) {
    int byte = decoder.Source->ReadByte(-1, outcome);
    if (byte >= 0 || outcome != 0) return byte;
  }
}

// The next byte if one arrives within waitMs, else -1.  A failure here only
// ends the key being decoded; the next wait for a key meets it again.
int NextByteWithin(KeyDecoder& decoder, int waitMs) {
  if (decoder.Pushed >= 0) {
    int byte = decoder.Pushed;
    decoder.Pushed = -1;
    return byte;
  }
  int outcome = 0;
  return decoder.Source->ReadByte(waitMs, outcome);
}

Key Character(int byte) { return Key{{uint8_t(byte), 0, 0, 0}, 1}; }

Key NoCharacter() { return Key{{0, 0, 0, 0}, 0}; }

// After ESC: a sequence of a key that types nothing, or a lone Esc.
Key DecodeEscape(KeyDecoder& decoder) {
  int next = NextByteWithin(decoder, EscapeWaitMs);
  if (next < 0) return Character(KeyEscape);
  if (next == '[') {
    for (int taken = 2; taken < MaxSequenceBytes; ++taken) {
      int byte = NextByteWithin(decoder, EscapeWaitMs);
      if (byte < 0 || (byte >= 0x40 && byte <= 0x7E)) break;
      if (byte < 0x20 || byte > 0x3F) {  // not part of a sequence: keep it
        decoder.Pushed = byte;
        break;
      }
    }
  } else if (next == 'O') {
    NextByteWithin(decoder, EscapeWaitMs);
  }
  return NoCharacter();
}

int ContinuationCount(int lead) { return Utf8ContinuationCount(uint8_t(lead)); }

Key DecodeCharacter(KeyDecoder& decoder, int lead) {
  Key key = Character(lead);
  for (int i = ContinuationCount(lead); i > 0; --i) {
    int byte = NextByteWithin(decoder, EscapeWaitMs);
    if (byte < 0) break;
    if ((byte & 0xC0) != 0x80) {
      decoder.Pushed = byte;
      return Character(lead);
    }
    key.Bytes[key.Length++] = uint8_t(byte);
  }
  if (key.Length != ContinuationCount(lead) + 1) return Character(lead);
  return key;
}

}  // namespace

void StartKeyDecoder(KeyDecoder& decoder, const ByteSource* source) {
  decoder.Source = source;
  decoder.Pushed = -1;
  decoder.AfterCR = false;
}

int DecodeKey(KeyDecoder& decoder, Key& key) {
  for (;;) {
    int outcome;
    int byte = NextByte(decoder, outcome);
    if (byte < 0) return outcome;
    bool afterCR = decoder.AfterCR;
    decoder.AfterCR = byte == '\r';
    if (byte == '\n') {
      if (afterCR) continue;
      key = Character(KeyEnter);
      return 0;
    }
    if (byte == 0x7F) {
      key = Character(KeyBackspace);
      return 0;
    }
    key = byte == KeyEscape ? DecodeEscape(decoder) : DecodeCharacter(decoder, byte);
    return 0;
  }
}
