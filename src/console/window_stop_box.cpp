// The message box of the run-time stop report (see window_face.h): the stop
// icon, the report's text and one OK button, modal, with the caption "Error"
// that the platform gives a box without a caption of its own.  The text is
// also the box's icon name, so that a desktop that lists iconified windows
// shows it.  Enter, Escape, the OK button and the
// close command all close it.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstring>

#include "console/window_display.h"
#include "console/window_face.h"
#include "runtime/standard_write.h"

namespace {

constexpr int IconSize = 32;
constexpr int Margin = 16;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

// The stop icon: a red disc with a white cross.
class StopIcon : public Fl_Widget {
 public:
  StopIcon(int x, int y, int size) : Fl_Widget(x, y, size, size) {}

  void draw() override {
    fl_color(FL_RED);
    fl_pie(x(), y(), w(), h(), 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, w() / 8);
    const int inset = w() * 3 / 10;
    fl_line(x() + inset, y() + inset, x() + w() - inset, y() + h() - inset);
    fl_line(x() + w() - inset, y() + inset, x() + inset, y() + h() - inset);
    fl_line_style(0);
  }
};

void WriteLineToStandardError(const char* text, size_t length) {
  char line[64];
  if (length > sizeof line - 1) length = sizeof line - 1;
  memcpy(line, text, length);
  line[length++] = '\n';
  WriteWholeToStandard(StandardStream::Error, line, length);
}

void CloseBox(Fl_Widget* widget, void*) { widget->window() != nullptr ? widget->window()->hide() : widget->hide(); }

}  // namespace

void ShowStopReportInBox(const char* text, size_t length) {
  if (!OpenWindowDisplay()) return WriteLineToStandardError(text, length);

  char message[64];
  if (length > sizeof message - 1) length = sizeof message - 1;
  memcpy(message, text, length);
  message[length] = '\0';

  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textWidth = 0;
  int textHeight = 0;
  fl_measure(message, textWidth, textHeight);
  const int width = Margin + IconSize + Margin + textWidth + Margin;
  const int height = Margin + IconSize + Margin + ButtonHeight + Margin;

  Fl_Window box(width, height);
  StopIcon icon(Margin, Margin, IconSize);
  Fl_Box words(Margin + IconSize + Margin, Margin, textWidth, IconSize, message);
  words.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  Fl_Return_Button ok(width - Margin - ButtonWidth, height - Margin - ButtonHeight, ButtonWidth, ButtonHeight, "OK");
  ok.callback(CloseBox);
  box.end();
  box.callback(CloseBox);
  box.label("Error");  // the platform's caption of a box that has none of its own
  box.iconlabel(message);
  box.set_modal();
  box.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
  box.show();
  while (box.shown()) Fl::wait();
}
