// Whether a standard stream is a console (see terminal_stream.h): one that
// has a console mode (NUL, which the C run-time calls a terminal, has none).
#include "platform/terminal_stream.h"

#include <windows.h>

bool StreamIsTerminal(StandardStream stream) {
  if (StandardStreamClosed(stream)) return false;
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(StandardFile(stream).Value), &mode) != 0;
}
