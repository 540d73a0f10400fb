// The full file name of the running program, as the system reports it; the
// empty text when it reports none.
#pragma once

const char* ProgramPath();
