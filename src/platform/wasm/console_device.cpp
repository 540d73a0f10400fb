// The console device in the WebAssembly room (see console_device.h): a host
// has no terminal, so the process always goes without one: the host's
// standard error takes the output (each "\n" as it is) and its keys come from
// the host's standard input, without echo.
#include "platform/console_device.h"

#include "platform/files.h"
#include "platform/key_decoder.h"
#include "platform/wasm/host_calls.h"

namespace {

// Keys come from a file or a page's text, which never keep anyone waiting:
// a timed wait (after an Esc) gives the next byte at once, or nothing at the
// end; a plain one gives the end of the keys there.
int ReadKeyByte(int waitMs, int& outcome) {
  const int byte = bimix_host_read_key_byte();
  outcome = byte < 0 && waitMs < 0 ? ConsoleInputEnded : 0;
  return byte;
}

const ByteSource KeyBytes = {ReadKeyByte};
KeyDecoder Decoder;

}  // namespace

bool OpenConsoleDevice() {
  StartKeyDecoder(Decoder, &KeyBytes);
  return false;
}

int WriteToConsole(const char* text, size_t length) {
  while (length > 0) {
    size_t put = 0;
    const int outcome = SystemFileOperations.Write(StandardFile(StandardStream::Error), text, length, put);
    if (outcome != 0) return outcome;
    if (put == 0) return 5;  // EIO: the stream took nothing
    text += put;
    length -= put;
  }
  return 0;
}

int BeginConsoleRead() { return 0; }

void EndConsoleRead() {}

int ReadConsoleKey(Key& key) { return DecodeKey(Decoder, key); }

void RestoreConsole() {}
