// What a stage gives back: done, or why it ended early.  Below the programs'
// driver no stage ends the process, prints, or jumps: each failure comes back
// as an Outcome that its caller must look at, and only the driver of the two
// programs turns it into their prescribed stop (the run-time stop report with
// its number, the short file's message block, the break's "^C" and exit code
// 255); every other caller gives it to its own caller as a value.
#pragma once

#include <cstdint>

#include "platform/files.h"

enum class OutcomeKind : uint8_t {
  Done,       // the stage did its work
  NotEnough,  // a file ran out of elements (Source says which)
  Stop,       // a run-time stop: Number is its error number
  Break,      // a break: a wait interrupted, or asked for between blocks
};

// The numbers of the stops that the stages themselves find (the system's own
// numbers and DiskFull come from the file operations, platform/files.h).
constexpr int InvalidNumericFormat = 106;
constexpr int FloatOverflowStop = 205;
constexpr int IntegerOverflow = 215;

struct [[nodiscard]] Outcome {
  OutcomeKind Kind = OutcomeKind::Done;
  int8_t Source = -1;    // the input it concerns (0 the first, 1 the second), or -1
  int Number = 0;        // for Stop: 106, 205, 215, 101 or the system's error number
  uint64_t Element = 0;  // the 1-based element of that input it happened at, or 0

  constexpr bool Ok() const { return Kind == OutcomeKind::Done; }
};

constexpr Outcome Done() { return Outcome{}; }
constexpr Outcome StopOutcome(int number) { return Outcome{OutcomeKind::Stop, -1, number, 0}; }
constexpr Outcome BreakOutcome() { return Outcome{OutcomeKind::Break, -1, 0, 0}; }

// The outcome of one file operation (platform/files.h): 0 is done,
// FileInterrupted a break, any other number a stop with that number.
constexpr Outcome FileOutcome(int outcome) {
  if (outcome == 0) return Done();
  if (outcome == FileInterrupted) return BreakOutcome();
  return StopOutcome(outcome);
}

// The InterruptHook that the stages are asked through is the file
// operations' own (platform/files.h).
