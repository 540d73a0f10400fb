// The system's face of TextWindow: the real window on the desktop that draws
// the grid and hands the desktop's events to the logic of text_window.h; and
// the message box of the run-time stop report.  Each system has its own: on
// the X desktop made with FLTK (window_face.cpp, window_stop_box.cpp), on
// Windows drawn with GDI (win32/).
#pragma once

#include <cstddef>

#include "console/text_window.h"

extern const WindowFace ToolkitWindowFace;

// The run-time stop report in a modal message box with the stop icon and one
// OK button; returns when the box is closed.  Without a display, the text
// goes to standard error as one line.
void ShowStopReportInBox(const char* text, size_t length);
