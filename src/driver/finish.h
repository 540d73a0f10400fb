// The end of a successful run of the console program: an empty line and the
// finish line, then exit code 0.
#pragma once

[[noreturn]] void FinishConsoleRun();
