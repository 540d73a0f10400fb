// FinishConsoleRun (see finish.h).
#include "driver/finish.h"

#include "driver/console_text.h"
#include "stop/stop.h"

// Both lines are handed to the console before Halt ends the run.
void FinishConsoleRun() {
  SayLine();
  SayLine("BimixD finished.");
  Halt(0);
}
