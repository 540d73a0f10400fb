// The connection of the windowed program to the X display: opened on the
// first need only (a run that never uses the window never touches it), and
// checked before the toolkit sees it, so that a missing display is one clear
// line on standard error rather than the toolkit's own abort.
#pragma once

// True when the display is open (opening it now if it is not yet).
bool OpenWindowDisplay();

// The line on standard error that tells there is no display for the window,
// then the end of the program with exit code 255, as for a failed start-up.
[[noreturn]] void EndForWantOfDisplay();
