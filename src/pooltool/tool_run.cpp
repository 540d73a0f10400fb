// What the runs of bimix-pool share (see tool_run.h).
#include "pooltool/tool_run.h"

#include "platform/break_event.h"
#include "pooltool/messages.h"

int BreakAsked(void*) { return BreakRaised() ? 1 : 0; }

int ReportFailure(const bimix_error& error) {
  if (error.kind == BIMIX_INTERRUPTED) return ExitBreak;
  Say(ErrorMessage(error));
  return ExitInputOrOutput;
}

int WriteResult(const std::string& path, const char* bytes, size_t length) {
  const bimix_hooks hooks{BreakAsked, nullptr, nullptr};
  bimix_error error;
  const int kind = bimix_write(path.c_str(), bytes, length, &hooks, &error);
  const int code = kind == BIMIX_OK ? ExitSuccess : ReportFailure(error);
  // After the failure's message, where the complete result is; or, whatever
  // the outcome, a temporary file that could not be removed.
  const std::string left = LeftoverMessage(error);
  if (!left.empty()) Say(left);
  return code;
}
