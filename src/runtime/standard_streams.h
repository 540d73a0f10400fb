// The standard streams at start-up.  A stream that the caller closed
// (`BimixD ... >&-`) is held by the null device, so that no file the run opens
// takes its number and receives what was meant for that stream; the stream
// itself still counts as closed.
#pragma once

void SecureStandardStreams();

// True when standard stream fd (0, 1 or 2) was closed at start.
bool StandardStreamClosed(int fd);
