// The real calls behind the Windows room's table (see system_calls.h).
#include "platform/win32/system_calls.h"

#include <ntsecapi.h>

namespace {

// The system's own generator (advapi32's SystemFunction036).
bool SystemRandom(void* bytes, ULONG count) { return RtlGenRandom(bytes, count) != FALSE; }

}  // namespace

const SystemCalls RealSystemCalls = {::CreateFileW,
                                     ::ReplaceFileW,
                                     ::MoveFileExW,
                                     ::SetEndOfFile,
                                     ::GetFinalPathNameByHandleW,
                                     ::GetFileInformationByHandleEx,
                                     ::SetFileInformationByHandle,
                                     ::DeleteFileW,
                                     SystemRandom};

SystemCalls Sys = RealSystemCalls;
