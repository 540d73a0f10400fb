// Whether a standard stream is a terminal (see terminal_stream.h): isatty.
#include "platform/terminal_stream.h"

#include <unistd.h>

bool StreamIsTerminal(StandardStream stream) {
  return !StandardStreamClosed(stream) && isatty(int(StandardFile(stream).Value)) == 1;
}
