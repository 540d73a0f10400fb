// The message box of the run-time stop report (see window_face.h): no owner
// window, the system's default caption, the stop icon and one OK button,
// system-modal.  When no box can be shown (under wine: no X display), the
// text goes to standard error as one line.
#include <windows.h>

#include <cstring>

#include "console/window_face.h"

void ShowStopReportInBox(const char* text, size_t length) {
  wchar_t message[64];
  if (length > 63) length = 63;
  for (size_t i = 0; i < length; ++i) message[i] = wchar_t(uint8_t(text[i]));
  message[length] = L'\0';
  // Closed, whether by OK, Enter, Escape or the close box, the box gives IDOK;
  // anything else (0, or -1 under wine) means it was never shown.
  if (MessageBoxW(nullptr, message, nullptr, MB_SYSTEMMODAL | MB_ICONHAND | MB_OK) == IDOK) return;

  char line[66];
  memcpy(line, text, length);
  line[length] = '\r';
  line[length + 1] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(length + 2), &written, nullptr);
}
