// A look at the windowed program's windows from another program on the same
// Windows desktop, for its tests under wine, where the desktop's own tools
// see only the outside of a window:
//
//   window_probe window       the text window: its client area in pixels and
//                             which scroll bars it shows, as "W H V H"
//   window_probe size W H     first sizes the text window to W x H pixels
//                             (frame included), as a program may, then prints
//                             the same line
//   window_probe title        the text window's title
//   window_probe box          the message box: its caption, its text, and
//                             whether it shows an icon, one per line
//
// Each waits up to ten seconds for its window; exit code 1 if none came.
// Lines are UTF-8 with LF.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  char bytes[1024];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  return length > 0 ? std::string(bytes, size_t(length - 1)) : std::string();
}

template <typename Find>
HWND WaitFor(Find find) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (HWND window = find()) return window;
    Sleep(100);
  }
  return nullptr;
}

HWND TextWindow() { return FindWindowW(L"BimixTextWindow", nullptr); }

HWND MessageBoxWindow() {
  HWND box = FindWindowW(L"#32770", nullptr);
  return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

void PrintClientArea(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  printf("%ld %ld %d %d\n", client.right, client.bottom, (style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0);
}

struct BoxParts {
  std::wstring Text;
  bool Icon = false;
};

BOOL CALLBACK TakePart(HWND child, LPARAM parts) {
  wchar_t name[32];
  GetClassNameW(child, name, 32);
  if (_wcsicmp(name, L"Static") != 0) return TRUE;
  auto* found = reinterpret_cast<BoxParts*>(parts);
  if (SendMessageW(child, STM_GETICON, 0, 0) != 0) found->Icon = true;
  wchar_t text[256];
  if (GetWindowTextW(child, text, 256) > 0) found->Text = text;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // LF, not CR LF
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "window" || (what == "size" && argc == 4)) {
    HWND window = WaitFor(TextWindow);
    if (window == nullptr) return 1;
    if (what == "size")
      SetWindowPos(window, nullptr, 0, 0, atoi(argv[2]), atoi(argv[3]), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PrintClientArea(window);
    return 0;
  }
  if (what == "title") {
    HWND window = WaitFor(TextWindow);
    if (window == nullptr) return 1;
    wchar_t title[256];
    GetWindowTextW(window, title, 256);
    printf("%s\n", Utf8(title).c_str());
    return 0;
  }
  if (what == "box") {
    HWND box = WaitFor(MessageBoxWindow);
    if (box == nullptr) return 1;
    wchar_t caption[256];
    GetWindowTextW(box, caption, 256);
    BoxParts parts;
    EnumChildWindows(box, TakePart, reinterpret_cast<LPARAM>(&parts));
    printf("%s\n%s\n%s\n", Utf8(caption).c_str(), Utf8(parts.Text.c_str()).c_str(), parts.Icon ? "icon" : "no icon");
    return 0;
  }
  fprintf(stderr, "usage: window_probe window | size W H | title | box\n");
  return 2;
}
