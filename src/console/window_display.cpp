// The connection to the X display (see window_display.h).
#include "console/window_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/text_window.h"
#include "runtime/standard_write.h"
#include "stop/stop.h"

namespace {

// The program is ending: a standard error that takes nothing loses only the
// line.
void WriteToStandardError(const char* text, size_t length) { WriteWholeToStandard(StandardStream::Error, text, length); }

// The toolkit gives up on its display (the connection was lost): one line on
// standard error, and the end without any further use of the display.
void OnToolkitFatal(const char* format, ...) {
  char line[512];
  int used = snprintf(line, sizeof line, "bimix: the window's display failed: ");
  va_list arguments;
  va_start(arguments, format);
  used += vsnprintf(line + used, sizeof line - size_t(used) - 1, format, arguments);
  va_end(arguments);
  if (used > int(sizeof line) - 2) used = int(sizeof line) - 2;
  line[used++] = '\n';
  WriteToStandardError(line, size_t(used));
  HaltWithoutExitSteps(255);
}

// The connection to the display is lost (the X server ended, the window was
// killed): one line on standard error, and the end with the code the program
// has at this point: the halt's own in the inactive state, the stop's number
// while the stop report's box is up, else (the run is active) 255 after the
// exit steps.  The window went with the display, so no step may use it.
int OnDisplayLost(Display*) {
  static const char line[] = "bimix: the connection to the window's display was lost\n";
  WriteToStandardError(line, sizeof line - 1);
  TextWindow.Exists = false;
  int code = EndingExitCode();
  if (code < 0) Halt(255);
  HaltWithoutExitSteps(code);
}

}  // namespace

bool OpenWindowDisplay() {
  if (fl_display != nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Fl::fatal = OnToolkitFatal;
  Fl_Window::default_xclass("bimix");  // how a desktop groups the program's windows
  fl_open_display(display);
  XSetIOErrorHandler(OnDisplayLost);
  return true;
}

void EndForWantOfDisplay() {
  char line[512];
  const char* name = XDisplayName(nullptr);
  int used = name[0] == '\0'
                 ? snprintf(line, sizeof line, "bimix: no display for the window (DISPLAY is not set)\n")
                 : snprintf(line, sizeof line, "bimix: no display for the window (cannot open \"%s\")\n", name);
  if (used > int(sizeof line) - 1) used = int(sizeof line) - 1;
  WriteToStandardError(line, size_t(used));
  Halt(255);
}
