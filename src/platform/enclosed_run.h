// A run enclosed in a host program: where the core is a module that a host
// calls (the WebAssembly room), the end of the process is the end of the
// host's call instead.  Only such a room provides this.
#pragma once

// Runs body(context).  When it ends the process (a halt, a stop report), the
// call returns that exit code; when body returns, it gives -1.  Runs do not
// nest.
int RunEnclosed(void (*body)(void* context), void* context);
