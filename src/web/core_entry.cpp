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
#include "exact/sample_input.h"
#include "platform/enclosed_run.h"
#include "platform/files.h"
#include "pooling/float_env.h"
#include "pooltool/pool_tool.h"
#include "programs/console_program.h"
#include "runtime/stop.h"
#include "statsfile/element_scan.h"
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

// --- The walk over one file's elements --------------------------------------
//
// The read stage with n = 0 takes exactly one element from each file, after
// the element check: called again and again on the same two openings of one
// file, it reads that file's elements one after another, by the very rules
// of a run.  After each element the walk notes the file's position (the byte
// after the element's token); the walk ends where a run would end on that
// element: at the end of the data (the report of a short file), or at a stop
// (a malformed number 106, a value beyond the six-byte real 205).

constexpr int ShortFileEnd = 1000;  // not an exit code of any run
constexpr int MaxWalk = 4096;

TextInput WalkFiles[2];
SampleStats WalkStats[2];
// Bytes delivered so far by the reads of the first opening.
size_t Delivered = 0;
intptr_t CountedHandle = NoFileValue;

struct Walk {
  const char* Name;
  int Limit;
  int Count;
  uint32_t Ends[MaxWalk];    // the position after each element
  uint32_t Head;             // the position where the walk ended
  // bimix-pool's reading only: where each element's token begins, and where
  // the token that ended the walk begins (else Head).
  uint32_t Starts[MaxWalk];
  uint32_t HeadStart;
};
Walk TheWalk;

int CountingRead(SystemFile file, void* buffer, size_t size, size_t& got) {
  const int outcome = SystemFileOperations.Read(file, buffer, size, got);
  if (file.Value == CountedHandle) Delivered += got;
  return outcome;
}

uint32_t Position(const TextInput& file) { return uint32_t(Delivered - (file.Length - file.Position)); }

[[noreturn]] void EndOfData(const char*) { Halt(ShortFileEnd); }

void WalkElements(void* context) {
  Walk& walk = *static_cast<Walk*>(context);
  Files.Read = CountingRead;  // this instance of the module serves this one walk
  OpenTextInput(WalkFiles[0], walk.Name);
  CountedHandle = WalkFiles[0].File.Value;
  OpenTextInput(WalkFiles[1], walk.Name);
  const SampleSource first{&WalkFiles[0], walk.Name}, second{&WalkFiles[1], walk.Name};
  while (walk.Count < walk.Limit) {
    ReadSamples(0, first, second, WalkStats[0], WalkStats[1], EndOfData);
    walk.Ends[walk.Count++] = Position(WalkFiles[0]);
  }
}

// --- The elements as bimix-pool takes them ------------------------------------
//
// The byte rules and the number syntax of every reader, each element taken
// as its text's exact value (never narrowed): the elements' places in the
// file (where each token begins and ends), up to the end of its data or to
// the first one that is no number.

SampleInput ScanInput;

uint32_t OffsetOf(const SampleInput& input) { return uint32_t(input.BlockStart + input.Position); }

// 0 when the data ended (or limit elements were read), 106 at a token that
// is no number, else the outcome of the failed open or read.
int ScanElements(Walk& walk) {
  const int opened = OpenSampleInput(ScanInput, walk.Name);
  if (opened != 0) return opened;
  int outcome = 0;
  uint8_t token[MaxTokenLength];
  while (walk.Count < walk.Limit) {
    if (!ElementFollows(ScanInput) || !SkipSeparators(ScanInput)) break;
    const uint32_t start = OffsetOf(ScanInput);
    const size_t length = TakeToken(ScanInput, token);
    NumberParts parts;
    if (ScanInput.Failure == 0 && (!ScanNumberToken(token, length, &parts) || !NumberFitsExtended(parts))) {
      walk.HeadStart = start;
      outcome = 106;
      break;
    }
    walk.Starts[walk.Count] = start;
    walk.Ends[walk.Count++] = OffsetOf(ScanInput);
  }
  if (ScanInput.Failure != 0) outcome = ScanInput.Failure;
  walk.Head = OffsetOf(ScanInput);
  if (outcome != 106) walk.HeadStart = walk.Head;
  CloseSampleInput(ScanInput);
  return outcome;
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

// Walks the elements of the file name, at most limit of them: gives 0 when
// the data ended (or limit elements were read), else the number of the stop.
int bimix_walk_elements(const char* name, int limit) {
  InitFloatEnvironment();
  TheWalk.Name = name;
  TheWalk.Limit = limit < MaxWalk ? limit : MaxWalk;
  TheWalk.Count = 0;
  const int code = RunEnclosed(WalkElements, &TheWalk);
  TheWalk.Head = Position(WalkFiles[0]);
  return code == ShortFileEnd || code == -1 ? 0 : code;
}

// The same walk by bimix-pool's reading (the walk's results as above).
int bimix_scan_elements(const char* name, int limit) {
  TheWalk.Name = name;
  TheWalk.Limit = limit < MaxWalk ? limit : MaxWalk;
  TheWalk.Count = 0;
  TheWalk.Head = 0;
  return ScanElements(TheWalk);
}

int bimix_walk_count() { return TheWalk.Count; }
const uint32_t* bimix_walk_ends() { return TheWalk.Ends; }
uint32_t bimix_walk_head() { return TheWalk.Head; }
const uint32_t* bimix_walk_starts() { return TheWalk.Starts; }
uint32_t bimix_walk_head_start() { return TheWalk.HeadStart; }

}  // extern "C"
