// bimix: the windowed program.  Its console is TextWindow, a scrolling text
// window of 80 x 25 characters on the desktop; a successful run closes it
// at once, a stopped run leaves it open, inactive, until the user closes it.
#include "console/text_window.h"
#include "console/window_face.h"
#include "driver/run.h"

namespace {

const Deliverable WindowProgram = {
    49,                            // MaxItems
    &WindowConsole,                // Console
    FaultPlace::Unlocated,         // faults are reported at FFFF:FFFF
    ShowStopReportInBox,
    CloseWindowAndEnd,
};

}  // namespace

int main(int argc, char** argv) {
  UseWindowFace(&ToolkitWindowFace);
  Run(WindowProgram, argc, argv);
}
