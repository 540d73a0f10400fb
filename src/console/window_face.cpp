// The window of TextWindow on the X desktop (see window_face.h).
//
// One top-level window holds the grid's view and two scroll bars.  A cell is
// as wide as the widest character of the fixed-pitch font and as high as the
// font's line height; the window opens showing the whole grid and the user
// can size it between 16 columns by 4 lines (plus the scroll bars) and the
// whole grid.  A scroll bar is shown only while its direction does not fit.
//
// Keys reach the view (it always holds the focus): Ctrl+Break (Pause with
// Ctrl, or the Break keysym) is the break key; the arrows, Home, End, Page Up
// and Page Down, alone or with Ctrl and also on the keypad, scroll the view;
// every other key hands its typed text to the logic.  Keys with Alt type
// nothing, and Escape is a key like any other: it never closes the window.
// The window manager's close command destroys the window.
#include "console/window_face.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstring>

#include "console/window_charset.h"
#include "console/window_display.h"
#include "platform/break_event.h"

namespace {

constexpr Fl_Font CellFont = FL_COURIER;
constexpr int CellFontSize = 14;
constexpr int BreakKeysym = 0xff6b;
constexpr int MinimumColumns = 16;
constexpr int MinimumLines = 4;

class FaceWindow;
class GridView;

// The window of the program's process on the desktop, one record: the size
// of a cell and the toolkit's widgets.
struct DesktopRecord {
  int CellWidth, CellHeight, CellAscent;
  FaceWindow* Window;
  GridView* View;
  Fl_Scrollbar* VerticalBar;
  Fl_Scrollbar* HorizontalBar;
};
DesktopRecord Desktop;

void MeasureCells() {
  fl_font(CellFont, CellFontSize);
  double widest = 0;
  for (int c = 32; c <= 255; ++c) {
    if (c >= 127 && c < 160) continue;
    uint8_t character = uint8_t(c);
    char text[2];
    size_t length = Utf8FromLatin1(&character, 1, text);
    double width = fl_width(text, int(length));
    if (width > widest) widest = width;
  }
  Desktop.CellWidth = int(std::ceil(widest));
  Desktop.CellHeight = fl_height();
  Desktop.CellAscent = fl_height() - fl_descent();
}

// A cell shows its character unless it is a blank or a Latin-1 control code.
bool HasGlyph(uint8_t c) { return c > ' ' && !(c >= 127 && c < 160); }

class GridView : public Fl_Widget {
 public:
  GridView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_color(FL_BACKGROUND2_COLOR);
    fl_rectf(x(), y(), w(), h());
    fl_font(CellFont, CellFontSize);
    fl_color(FL_FOREGROUND_COLOR);
    const TextWindowRecord& tw = TextWindow;
    const int lastLine = tw.OriginLine + h() / Desktop.CellHeight + 1;
    const int lastColumn = tw.OriginColumn + w() / Desktop.CellWidth + 1;
    for (int line = tw.OriginLine; line < GridLines && line <= lastLine; ++line) {
      for (int column = tw.OriginColumn; column < GridColumns && column <= lastColumn; ++column) {
        const uint8_t c = tw.Grid[line][column];
        if (!HasGlyph(c)) continue;
        char text[2];
        size_t length = Utf8FromLatin1(&c, 1, text);
        fl_draw(text, int(length), x() + (column - tw.OriginColumn) * Desktop.CellWidth,
                y() + (line - tw.OriginLine) * Desktop.CellHeight + Desktop.CellAscent);
      }
    }
    // The caret: a bar on the baseline of the cursor's cell.
    if (tw.Reading && tw.Focused) {
      fl_rectf(x() + (tw.CursorColumn - tw.OriginColumn) * Desktop.CellWidth,
               y() + (tw.CursorLine - tw.OriginLine) * Desktop.CellHeight + Desktop.CellAscent, Desktop.CellWidth, 2);
    }
    fl_pop_clip();
  }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
        SetWindowFocus(true);
        return 1;
      case FL_UNFOCUS:
        SetWindowFocus(false);
        return 1;
      case FL_PUSH:
        take_focus();
        return 1;
      case FL_MOUSEWHEEL:
        ScrollWindowTo(TextWindow.OriginColumn + Fl::event_dx(), TextWindow.OriginLine + Fl::event_dy());
        return 1;
      case FL_KEYBOARD:
        HandleKey();
        return 1;
      default:
        return Fl_Widget::handle(event);
    }
  }

 private:
  static bool ScrollKeyOf(int key, ScrollKey& scroll) {
    // The keypad's keys scroll only while they type no digit (Num Lock off).
    if (key >= FL_KP && key <= FL_KP_Last && Fl::event_length() == 0) {
      switch (key - FL_KP) {
        case '4': key = FL_Left; break;
        case '6': key = FL_Right; break;
        case '8': key = FL_Up; break;
        case '2': key = FL_Down; break;
        case '7': key = FL_Home; break;
        case '1': key = FL_End; break;
        case '9': key = FL_Page_Up; break;
        case '3': key = FL_Page_Down; break;
        default: return false;
      }
    }
    switch (key) {
      case FL_Left: scroll = ScrollKey::Left; return true;
      case FL_Right: scroll = ScrollKey::Right; return true;
      case FL_Up: scroll = ScrollKey::Up; return true;
      case FL_Down: scroll = ScrollKey::Down; return true;
      case FL_Home: scroll = ScrollKey::Home; return true;
      case FL_End: scroll = ScrollKey::End; return true;
      case FL_Page_Up: scroll = ScrollKey::PageUp; return true;
      case FL_Page_Down: scroll = ScrollKey::PageDown; return true;
      default: return false;
    }
  }

  static void HandleKey() {
    const int key = Fl::event_key();
    const bool ctrl = Fl::event_state(FL_CTRL) != 0;
    if ((key == FL_Pause && ctrl) || key == BreakKeysym) return PressBreakKey();
    ScrollKey scroll;
    if (ScrollKeyOf(key, scroll)) return PressScrollKey(scroll, ctrl);
    if (Fl::event_state(FL_ALT | FL_META) != 0 || key == FL_Delete) return;
    if (Fl::event_length() > 0) return TypeText(Fl::event_text(), size_t(Fl::event_length()));
    if (ctrl && key == 'c') TypeCharacter(3);
  }
};

class FaceWindow : public Fl_Double_Window {
 public:
  FaceWindow(int w, int h) : Fl_Double_Window(w, h) {}

  void resize(int x, int y, int w, int h) override {
    Fl_Double_Window::resize(x, y, w, h);
    LayOut();
  }

  void LayOut();
};


void UpdateScrollBars() {
  Desktop.VerticalBar->value(TextWindow.OriginLine, TextWindow.ViewLines, 0, GridLines);
  Desktop.HorizontalBar->value(TextWindow.OriginColumn, TextWindow.ViewColumns, 0, GridColumns);
}

void FaceWindow::LayOut() {
  const int bar = Fl::scrollbar_size();
  bool needVertical = false;
  bool needHorizontal = false;
  for (int pass = 0; pass < 2; ++pass) {
    needHorizontal = w() - (needVertical ? bar : 0) < GridColumns * Desktop.CellWidth;
    needVertical = h() - (needHorizontal ? bar : 0) < GridLines * Desktop.CellHeight;
  }
  const int viewWidth = w() - (needVertical ? bar : 0);
  const int viewHeight = h() - (needHorizontal ? bar : 0);
  Desktop.View->resize(0, 0, viewWidth, viewHeight);
  Desktop.VerticalBar->resize(viewWidth, 0, bar, viewHeight);
  Desktop.HorizontalBar->resize(0, viewHeight, viewWidth, bar);
  if (needVertical) Desktop.VerticalBar->show(); else Desktop.VerticalBar->hide();
  if (needHorizontal) Desktop.HorizontalBar->show(); else Desktop.HorizontalBar->hide();
  SetViewSize(viewWidth / Desktop.CellWidth, viewHeight / Desktop.CellHeight);
  redraw();
}

void OnScrollBar(Fl_Widget*, void*) { ScrollWindowTo(Desktop.HorizontalBar->value(), Desktop.VerticalBar->value()); }

// The close command; Escape, which the toolkit would also send here, is not.
void OnWindowClose(Fl_Widget*, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  CloseWindowByUser();
}

void SetLabelFromLatin1(const char* title) {
  char text[2 * (sizeof InactiveTitleTemplate + MaxTitleCharacters)];
  size_t length = Utf8FromLatin1(reinterpret_cast<const uint8_t*>(title), strlen(title), text);
  text[length] = '\0';
  Desktop.Window->copy_label(text);
}

void BuildWindow() {
  Fl::get_system_colors();
  MeasureCells();
  const int width = GridColumns * Desktop.CellWidth;
  const int height = GridLines * Desktop.CellHeight;
  const int bar = Fl::scrollbar_size();
  Desktop.Window = new FaceWindow(width, height);
  Desktop.View = new GridView(0, 0, width, height);
  Desktop.VerticalBar = new Fl_Scrollbar(width - bar, 0, bar, height);
  Desktop.VerticalBar->type(FL_VERTICAL);
  Desktop.HorizontalBar = new Fl_Scrollbar(0, height - bar, width, bar);
  Desktop.HorizontalBar->type(FL_HORIZONTAL);
  Fl_Scrollbar* const bars[] = {Desktop.VerticalBar, Desktop.HorizontalBar};
  for (Fl_Scrollbar* scrollBar : bars) {
    scrollBar->linesize(1);
    scrollBar->clear_visible_focus();
    scrollBar->callback(OnScrollBar);
  }
  Desktop.Window->end();
  Desktop.Window->resizable(Desktop.View);
  Desktop.Window->size_range(MinimumColumns * Desktop.CellWidth + bar, MinimumLines * Desktop.CellHeight + bar, width,
                             height);
  Desktop.Window->callback(OnWindowClose);
}

// The break signal's pipe: its byte ends the toolkit's wait, so that a break
// that came just before the wait is seen at once, not at the next event.
void OnBreakWake(int, void*) { DrainBreakWake(); }

void Create() {
  if (!OpenWindowDisplay()) EndForWantOfDisplay();
  if (Desktop.Window == nullptr) {
    BuildWindow();
    int wake = int(BreakWakeHandle());
    if (wake >= 0) Fl::add_fd(wake, FL_READ, OnBreakWake);
  }
  SetLabelFromLatin1(TextWindow.Title);
  Desktop.Window->LayOut();
  Desktop.Window->show();
  Desktop.View->take_focus();
}

void Destroy() { Desktop.Window->hide(); }

void Repaint() {
  Desktop.View->redraw();
  UpdateScrollBars();
}

void Beep() { fl_beep(FL_BEEP_DEFAULT); }

void ShowTitle(const char* title) { SetLabelFromLatin1(title); }

void HandlePending() { Fl::check(); }

void WaitForEvent() { Fl::wait(); }

}  // namespace

const WindowFace ToolkitWindowFace = {Create, Destroy, Repaint, Beep, ShowTitle, HandlePending, WaitForEvent};
