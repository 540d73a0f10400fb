// The window of TextWindow on the Windows desktop (see window_face.h), drawn
// with GDI.
//
// One overlapping window with both scroll bars.  A cell is as wide as the
// widest character of the system's fixed-pitch font and as high as its height
// plus external leading.  The window opens showing the whole grid, at a place
// the system chooses; the user can size it, cell by cell, between 16 columns
// by 4 lines (plus the scroll bars) and the whole grid.  A scroll bar shows
// only while its direction does not fit (the system hides a bar whose page
// covers its range).
//
// Messages and what they become in the logic:
//
//   WM_CHAR            a character of ISO-8859-1 (U+0000..U+00FF) is typed;
//                      Ctrl+C types 3, which the logic takes as the break;
//                      any other character is dropped
//   WM_KEYDOWN         VK_CANCEL (Ctrl+Break) is the break key; the arrows,
//                      Home, End, Page Up and Page Down, alone or with Ctrl,
//                      scroll the view and type nothing
//   WM_HSCROLL,        the scroll bars and the mouse wheel move the view
//   WM_VSCROLL,
//   WM_MOUSEWHEEL
//   WM_SETFOCUS,       the focus, which shows and hides the caret of a read
//   WM_KILLFOCUS
//   WM_CLOSE           the user's close command: the logic destroys the window
//   WM_ENDSESSION      log-off or shutdown: as the close command, acted on at
//                      once, so that the run's clean-ups run before the end
//   WM_QUIT            (taken from the queue) as the close command
//
// Keys with Alt reach the system menu as the default handling gives them.
#include "console/window_face.h"

#include <windows.h>

#include <cstring>

#include "stop/stop.h"

namespace {

constexpr wchar_t ClassName[] = L"BimixTextWindow";
constexpr DWORD WindowStyle = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
constexpr int MinimumColumns = 16;
constexpr int MinimumLines = 4;
constexpr int CaretHeight = 2;

// The window of the program's process on the desktop, one record.
struct DesktopRecord {
  HWND Window;
  HFONT Font;
  int CellWidth, CellHeight, CellAscent;
  bool CaretMade;
  bool ClassRegistered;
};
DesktopRecord Desktop;

// A cell shows its character unless it is a blank or a Latin-1 control code.
bool HasGlyph(uint8_t c) { return c > ' ' && !(c >= 127 && c < 160); }

// Latin-1 is the first 256 code points of UTF-16.
void WideFromLatin1(const char* text, wchar_t* out, size_t room) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < room; ++i) out[i] = wchar_t(uint8_t(text[i]));
  out[i] = L'\0';
}

void MeasureCells() {
  Desktop.Font = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, Desktop.Font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  int widest = metrics.tmAveCharWidth;
  for (UINT c = 32; c <= 255; ++c) {
    if (!HasGlyph(uint8_t(c))) continue;
    INT width = 0;
    if (GetCharWidth32W(dc, c, c, &width) && width > widest) widest = width;
  }
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  Desktop.CellWidth = widest > 0 ? widest : 8;
  Desktop.CellHeight = metrics.tmHeight + metrics.tmExternalLeading;
  Desktop.CellAscent = metrics.tmAscent;
  if (Desktop.CellHeight <= 0) Desktop.CellHeight = 16;
}

// The frame around the client area of a window without scroll bars.
SIZE FrameSize() {
  RECT rect = {0, 0, 0, 0};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// What an area of the client and the scroll bars together shows: the whole
// cells that fit, and a scroll bar for each direction that does not show the
// whole grid.
struct CellFit {
  int Columns, Lines;
  bool Vertical, Horizontal;
};

CellFit FitCells(int width, int height) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
  bool vertical = false;
  bool horizontal = false;
  for (int pass = 0; pass < 2; ++pass) {
    horizontal = width - (vertical ? bar : 0) < GridColumns * Desktop.CellWidth;
    vertical = height - (horizontal ? barHeight : 0) < GridLines * Desktop.CellHeight;
  }
  return CellFit{(width - (vertical ? bar : 0)) / Desktop.CellWidth,
                 (height - (horizontal ? barHeight : 0)) / Desktop.CellHeight, vertical, horizontal};
}

// The area of the client and the scroll bars, for a proposed one, that shows
// whole cells only, within the window's limits.
SIZE SnapToCells(int width, int height) {
  const CellFit fit = FitCells(width, height);
  const int columns = Clamp(fit.Columns, MinimumColumns, GridColumns);
  const int lines = Clamp(fit.Lines, MinimumLines, GridLines);
  return SIZE{columns * Desktop.CellWidth + (lines < GridLines ? GetSystemMetrics(SM_CXVSCROLL) : 0),
              lines * Desktop.CellHeight + (columns < GridColumns ? GetSystemMetrics(SM_CYHSCROLL) : 0)};
}

void LimitSize(MINMAXINFO* limits) {
  const SIZE frame = FrameSize();
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
  limits->ptMinTrackSize.x = frame.cx + MinimumColumns * Desktop.CellWidth + bar;
  limits->ptMinTrackSize.y = frame.cy + MinimumLines * Desktop.CellHeight + barHeight;
  // A window narrower than the grid may still be as high as all its lines
  // and the horizontal bar, and the other way round; SnapToCells takes the
  // bars away again where the whole grid shows.
  limits->ptMaxTrackSize.x = frame.cx + GridColumns * Desktop.CellWidth + bar;
  limits->ptMaxTrackSize.y = frame.cy + GridLines * Desktop.CellHeight + barHeight;
  // Maximized, the window shows the whole grid and no more.
  limits->ptMaxSize.x = frame.cx + GridColumns * Desktop.CellWidth;
  limits->ptMaxSize.y = frame.cy + GridLines * Desktop.CellHeight;
}

// While the user drags an edge, the window follows in whole cells.
void SnapSizing(WPARAM edge, RECT* rect) {
  const SIZE frame = FrameSize();
  const SIZE client = SnapToCells(rect->right - rect->left - frame.cx, rect->bottom - rect->top - frame.cy);
  const int width = client.cx + frame.cx;
  const int height = client.cy + frame.cy;
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
    rect->left = rect->right - width;
  else
    rect->right = rect->left + width;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
    rect->top = rect->bottom - height;
  else
    rect->bottom = rect->top + height;
}

void SnapWindowPos(WINDOWPOS* position) {
  if ((position->flags & SWP_NOSIZE) != 0) return;
  const SIZE frame = FrameSize();
  const SIZE client = SnapToCells(position->cx - frame.cx, position->cy - frame.cy);
  position->cx = client.cx + frame.cx;
  position->cy = client.cy + frame.cy;
}

// The view's size in whole cells, from the area of the client and the scroll
// bars together: which bars are needed follows from that area alone, not from
// the bars shown before.  Showing or hiding a bar then sizes the client area
// again, to the same result.
void LayOut() {
  RECT client;
  GetClientRect(Desktop.Window, &client);
  const LONG style = GetWindowLongW(Desktop.Window, GWL_STYLE);
  const CellFit fit = FitCells(client.right + ((style & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                               client.bottom + ((style & WS_HSCROLL) != 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0));
  SetViewSize(fit.Columns, fit.Lines);
}

void UpdateScrollBar(int bar, int position, int page, int total) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = total - 1;
  info.nPage = UINT(page);
  info.nPos = position;
  SetScrollInfo(Desktop.Window, bar, &info, TRUE);
}

// A new caret starts hidden and is shown once; later it only moves (the
// system counts hides and shows).
void SetCaretAt() {
  const bool made = Desktop.CaretMade;
  if (!made) Desktop.CaretMade = CreateCaret(Desktop.Window, nullptr, Desktop.CellWidth, CaretHeight) != FALSE;
  SetCaretPos((TextWindow.CursorColumn - TextWindow.OriginColumn) * Desktop.CellWidth,
              (TextWindow.CursorLine - TextWindow.OriginLine) * Desktop.CellHeight + Desktop.CellAscent);
  if (!made && Desktop.CaretMade) ShowCaret(Desktop.Window);
}

// The caret of a waiting read, on the baseline of the cursor's cell, while
// the window has the focus.
void UpdateCaret() {
  const bool wanted = Desktop.Window != nullptr && TextWindow.Reading && TextWindow.Focused;
  if (!wanted) {
    if (Desktop.CaretMade) DestroyCaret();
    Desktop.CaretMade = false;
    return;
  }
  SetCaretAt();
}

void Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Desktop.Window, &paint);
  RECT client;
  GetClientRect(Desktop.Window, &client);
  HGDIOBJ previous = SelectObject(dc, Desktop.Font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  INT advances[GridColumns];
  for (INT& advance : advances) advance = Desktop.CellWidth;
  const TextWindowRecord& tw = TextWindow;
  int top = 0;
  for (int line = tw.OriginLine; line < GridLines && top < client.bottom; ++line, top += Desktop.CellHeight) {
    wchar_t text[GridColumns];
    const int count = GridColumns - tw.OriginColumn;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = tw.Grid[line][tw.OriginColumn + i];
      text[i] = HasGlyph(c) ? wchar_t(c) : L' ';
    }
    RECT row = {0, top, client.right, top + Desktop.CellHeight};
    ExtTextOutW(dc, 0, top, ETO_OPAQUE | ETO_CLIPPED, &row, text, UINT(count), advances);
  }
  if (top < client.bottom) {
    RECT rest = {0, top, client.right, client.bottom};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
  }
  SelectObject(dc, previous);
  EndPaint(Desktop.Window, &paint);
}

// A scroll bar's request as the view's new first column or line.
int ScrolledTo(int bar, WPARAM request, int current, int page) {
  switch (LOWORD(request)) {
    case SB_LINEUP: return current - 1;
    case SB_LINEDOWN: return current + 1;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return bar == SB_VERT ? GridLines : GridColumns;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info = {};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Desktop.Window, bar, &info);
      return info.nTrackPos;
    }
    default: return current;
  }
}

bool HandleScrollKey(WPARAM key) {
  ScrollKey scroll;
  switch (key) {
    case VK_LEFT: scroll = ScrollKey::Left; break;
    case VK_RIGHT: scroll = ScrollKey::Right; break;
    case VK_UP: scroll = ScrollKey::Up; break;
    case VK_DOWN: scroll = ScrollKey::Down; break;
    case VK_HOME: scroll = ScrollKey::Home; break;
    case VK_END: scroll = ScrollKey::End; break;
    case VK_PRIOR: scroll = ScrollKey::PageUp; break;
    case VK_NEXT: scroll = ScrollKey::PageDown; break;
    default: return false;
  }
  PressScrollKey(scroll, GetKeyState(VK_CONTROL) < 0);
  return true;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent while the window is made, before Create has its handle.
  if (Desktop.Window == nullptr) {
    if (message == WM_GETMINMAXINFO) {
      LimitSize(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills every pixel
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) LayOut();
      return 0;
    case WM_GETMINMAXINFO:
      LimitSize(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_SIZING:
      SnapSizing(wParam, reinterpret_cast<RECT*>(lParam));
      return TRUE;
    case WM_WINDOWPOSCHANGING:
      // Every other change of size (a program's, the desktop's) in whole
      // cells too, keeping the top left corner.
      if (!IsIconic(window) && !IsZoomed(window)) SnapWindowPos(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_HSCROLL:
      ScrollWindowTo(ScrolledTo(SB_HORZ, wParam, TextWindow.OriginColumn, TextWindow.ViewColumns),
                     TextWindow.OriginLine);
      return 0;
    case WM_VSCROLL:
      ScrollWindowTo(TextWindow.OriginColumn,
                     ScrolledTo(SB_VERT, wParam, TextWindow.OriginLine, TextWindow.ViewLines));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollWindowTo(TextWindow.OriginColumn,
                     TextWindow.OriginLine - GET_WHEEL_DELTA_WPARAM(wParam) * 3 / WHEEL_DELTA);
      return 0;
    case WM_SETFOCUS:
      SetWindowFocus(true);
      return 0;
    case WM_KILLFOCUS:
      SetWindowFocus(false);
      return 0;
    case WM_CHAR:
      if (wParam <= 0xFF) TypeCharacter(uint8_t(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_CANCEL) {
        PressBreakKey();
        return 0;
      }
      if (HandleScrollKey(wParam)) return 0;
      break;
    case WM_CLOSE:
      CloseWindowByUser();
      return 0;
    case WM_ENDSESSION:
      if (wParam) {
        CloseWindowByUser();
        ServiceMessages();  // ends the program, as a closed window does
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));   // IDI_APPLICATION
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  windowClass.lpszClassName = ClassName;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// No window can be made (under wine: no X display): one line on standard
// error, if there is one, and the end with exit code 255, as for a failed
// start-up.
[[noreturn]] void EndForWantOfWindow() {
  char line[96];
  const int length = wsprintfA(line, "bimix: the window cannot be made (system error %lu)\r\n", GetLastError());
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(length), &written, nullptr);
  Halt(255);
}

void ShowTitle(const char* title) {
  wchar_t text[sizeof InactiveTitleTemplate + MaxTitleCharacters];
  WideFromLatin1(title, text, sizeof text / sizeof text[0]);
  SetWindowTextW(Desktop.Window, text);
  EnableMenuItem(GetSystemMenu(Desktop.Window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
}

void Create() {
  if (!Desktop.ClassRegistered && !RegisterWindowClass()) EndForWantOfWindow();
  Desktop.ClassRegistered = true;
  if (Desktop.Font == nullptr) MeasureCells();
  const SIZE frame = FrameSize();
  wchar_t title[MaxTitleCharacters + 1];
  WideFromLatin1(TextWindow.Title, title, sizeof title / sizeof title[0]);
  HWND made = CreateWindowExW(0, ClassName, title, WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.cx + GridColumns * Desktop.CellWidth, frame.cy + GridLines * Desktop.CellHeight,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (made == nullptr) EndForWantOfWindow();
  Desktop.Window = made;
  // The bars that the style gives the new window go while the whole grid
  // shows; then the client area holds it exactly.
  UpdateScrollBar(SB_VERT, 0, GridLines, GridLines);
  UpdateScrollBar(SB_HORZ, 0, GridColumns, GridColumns);
  LayOut();
  ShowWindow(Desktop.Window, SW_SHOWDEFAULT);
  UpdateWindow(Desktop.Window);
}

void Destroy() {
  HWND window = Desktop.Window;
  if (Desktop.CaretMade) DestroyCaret();
  Desktop.CaretMade = false;
  Desktop.Window = nullptr;
  DestroyWindow(window);
}

void Repaint() {
  if (Desktop.Window == nullptr) return;
  InvalidateRect(Desktop.Window, nullptr, FALSE);
  UpdateScrollBar(SB_VERT, TextWindow.OriginLine, TextWindow.ViewLines, GridLines);
  UpdateScrollBar(SB_HORZ, TextWindow.OriginColumn, TextWindow.ViewColumns, GridColumns);
  UpdateCaret();
}

void Beep() { MessageBeep(MB_OK); }

void Dispatch(const MSG& message) {
  if (message.message == WM_QUIT) {
    if (TextWindow.Exists) CloseWindowByUser();
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void HandlePending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

void WaitForEvent() {
  MSG message;
  if (GetMessageW(&message, nullptr, 0, 0) == -1) return;
  Dispatch(message);
  HandlePending();
}

}  // namespace

const WindowFace ToolkitWindowFace = {Create, Destroy, Repaint, Beep, ShowTitle, HandlePending, WaitForEvent};
