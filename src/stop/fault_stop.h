// The programs' stop at an arithmetic fault: an unmasked fault (invalid
// operation, division by zero, overflow) ends the run at the faulting
// operation with its numbered run-time stop report, nothing after it carried
// out.  The program's start-up installs it; no stage below does.
#pragma once

// Where the report of a fault says it happened.
enum class FaultPlace {
  AtOperation,  // the faulting operation's place in the program
  Unlocated,    // FFFF:FFFF, as the windowed program's floating-point library reports
};

// Installs the trap for the run's faults (pooling/float_env.h), after
// InitFloatEnvironment.
void StopOnFloatFaults(FaultPlace place);
