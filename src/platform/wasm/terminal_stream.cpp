// A module's standard streams are its host's text, never a terminal (see
// terminal_stream.h).
#include "platform/terminal_stream.h"

bool StreamIsTerminal(StandardStream) { return false; }
