// bimix-summarize's main: the process's services (its parameters, the break
// on Ctrl-C, whether standard error is a terminal), then the run, whose exit
// code is the process's.
#include "platform/break_event.h"
#include "platform/process.h"
#include "platform/terminal_stream.h"
#include "summarize/summarize.h"

namespace {

int BreakAsked(void*) { return BreakRaised() ? 1 : 0; }

}  // namespace

int main(int argc, char** argv) {
  StartProcessServices();
  InstallBreakHandler();
  const ProgramParameters given = ObtainProgramParameters(argc, argv);
  const SummarizeShell shell{BreakAsked, nullptr, StreamIsTerminal(StandardStream::Error)};
  return RunSummarize(given.Count, given.Values, shell);
}
