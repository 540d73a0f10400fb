// The real calls behind the Windows room's table (see system_calls.h).
#include "platform/win32/system_calls.h"

const SystemCalls RealSystemCalls = {::CreateFileW, ::ReplaceFileW, ::MoveFileExW, ::SetEndOfFile,
                                     ::GetFinalPathNameByHandleW};

SystemCalls Sys = RealSystemCalls;
