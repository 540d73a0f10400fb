// The WebAssembly module's entry points: what a host (the web page, the Node
// wrapper) asks of the core.  BimixD's runs go inside an enclosed run
// (platform/enclosed_run.h), so the end of a run, a stop report or a halt,
// comes back as its exit code; bimix-pool's run returns its exit code
// itself.  The files are the host's.  A host
// uses one instance of the module for one call, as a process runs once: the
// records start at zero and nothing of an earlier run is left in them.
//
//   bimix_run_program   BimixD itself, with its parameters
//   bimix_run_pool_tool bimix-pool itself, with its parameters
//   bimix_walk_elements one file's elements read one by one by the read stage
//   bimix_scan_elements the same file's elements as bimix-pool takes them
#include <cstddef>
#include <cstdint>

#include "driver/run.h"
#include "platform/enclosed_run.h"
#include "platform/files.h"
#include "pooling/float_env.h"
#include "pooltool/pool_tool.h"
#include "programs/console_program.h"
#include "statsfile/element_reader.h"
#include "statsfile/number_syntax.h"
#include "statsfile/reader.h"
#include "statsfile/text_input.h"

namespace {

// --- The program ------------------------------------------------------------

struct ProgramCall {
  int Argc;
  char** Argv;
};

void RunProgram(void* context) {
  const ProgramCall& call = *static_cast<ProgramCall*>(context);
  Run(ConsoleProgram, call.Argc, call.Argv);
}

// --- The walks over one file's elements ------------------------------------
//
// The element scanner of every reader (statsfile/element_reader.h) over one
// file, element after element, each element checked and read by the very
// rules of a run: after each element the walk notes where its token began
// and the file's position after it (the byte after the token); the walk ends
// where a run would end on that element: at the end of the data (the report
// of a short file), or at a stop: a token that is no number (106), and for
// the read stage's walk a value beyond the six-byte real (205), or a failed
// read (its number).

constexpr int MaxWalk = 4096;

struct Walk {
  const char* Name;
  int Limit;
  int Count;
  uint32_t Ends[MaxWalk];    // the position after each element
  uint32_t Head;             // the position where the walk ended
  // Where each element's token begins, and where the token that ended the
  // walk begins (else Head).
  uint32_t Starts[MaxWalk];
  uint32_t HeadStart;
};
Walk TheWalk;
TextInput WalkInput;

// The walk's sink: the place of every token, and its value as the read stage
// converts it (SixByte) or as bimix-pool's reading takes it (its syntax and
// the extended range, never narrowed).
struct WalkSink {
  bool SixByte;
  uint64_t Start = 0;

  size_t CommonToken(const uint8_t*, const uint8_t*) { return 0; }
  int Token(const uint8_t* token, size_t length, uint64_t offset) {
    Start = offset;
    if (SixByte) {
      Real6 value;
      Real6Sink stored{&value};
      return stored.Token(token, length, offset);
    }
    NumberParts parts;
    return ScanNumberToken(token, length, &parts) && NumberFitsExtended(parts) ? 0 : 106;
  }
  void DataEnd(DataEnding, uint64_t) {}
};

// 0 when the data ended (or limit elements were read), else the number of
// the stop, or the outcome of the failed open or read.
int WalkElements(Walk& walk, bool sixByte) {
  walk.Limit = walk.Limit < MaxWalk ? walk.Limit : MaxWalk;
  walk.Count = 0;
  walk.Head = 0;
  const InputSettings settings{&SystemFileOperations, InterruptHook{}, ProgramInputBlock};
  const Outcome opened = OpenTextInput(WalkInput, settings, walk.Name);
  if (!opened.Ok()) return opened.Number;
  const CallerFloat caller = EnterCallerFloat();
  WalkSink sink{sixByte};
  Outcome outcome;
  while (walk.Count < walk.Limit) {
    outcome = NextElement(WalkInput, sink);
    if (!outcome.Ok()) break;
    walk.Starts[walk.Count] = uint32_t(sink.Start);
    walk.Ends[walk.Count++] = uint32_t(InputOffset(WalkInput));
  }
  LeaveCallerFloat(caller);
  walk.Head = uint32_t(InputOffset(WalkInput));
  walk.HeadStart = outcome.Kind == OutcomeKind::Stop && outcome.Number == 106 ? uint32_t(sink.Start) : walk.Head;
  const Outcome closed = CloseTextInput(WalkInput);
  if (outcome.Kind == OutcomeKind::Stop) return outcome.Number;
  return closed.Ok() ? 0 : closed.Number;
}

}  // namespace

extern "C" {

// Runs BimixD with argv[0..argc) (argv[argc] is null); gives its exit code.
int bimix_run_program(int argc, char** argv) {
  ProgramCall call{argc, argv};
  return RunEnclosed(RunProgram, &call);
}

// Runs bimix-pool with argv[0..argc); gives its exit code, which its run
// returns (it never ends the process).
int bimix_run_pool_tool(int argc, char** argv) { return RunPoolTool(argc, argv); }

// Walks the elements of the file name by the read stage's rules, at most
// limit of them: gives 0 when the data ended (or limit elements were read),
// else the number of the stop.
int bimix_walk_elements(const char* name, int limit) {
  TheWalk.Name = name;
  TheWalk.Limit = limit;
  return WalkElements(TheWalk, true);
}

// The same walk by bimix-pool's reading (the walk's results as above).
int bimix_scan_elements(const char* name, int limit) {
  TheWalk.Name = name;
  TheWalk.Limit = limit;
  return WalkElements(TheWalk, false);
}

int bimix_walk_count() { return TheWalk.Count; }
const uint32_t* bimix_walk_ends() { return TheWalk.Ends; }
uint32_t bimix_walk_head() { return TheWalk.Head; }
const uint32_t* bimix_walk_starts() { return TheWalk.Starts; }
uint32_t bimix_walk_head_start() { return TheWalk.HeadStart; }

}  // extern "C"
