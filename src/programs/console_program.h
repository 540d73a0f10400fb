// The console program's properties, BimixD's: shared by its main and by every
// host that runs the same program in another form (the WebAssembly module).
#pragma once

#include "driver/deliverable.h"

extern const Deliverable ConsoleProgram;
