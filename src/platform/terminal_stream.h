// Whether a standard stream is a terminal (a console on Windows), for a
// program that shows a line of progress only where a person watches it.
#pragma once

#include "platform/files.h"

bool StreamIsTerminal(StandardStream stream);
