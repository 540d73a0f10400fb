// A desktop without a display for the tests of the window's logic: a
// WindowFace that counts what the logic asks of the real window and plays a
// script of the user's actions.  Actions in Pending happen before the next
// service handles its events; each wait for an event brings the next action
// of Later.  With Verbose on, every request is also written to standard
// error, where a death test's pattern can see it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "console/text_window.h"

struct FakeDesktop {
  int Creates = 0;
  int Destroys = 0;
  int Beeps = 0;
  int Services = 0;
  int WaitsWithCaret = 0;  // waits during which a read showed the caret
  std::string Title;       // the last title shown after creation
  std::deque<std::function<void()>> Pending;
  std::deque<std::function<void()>> Later;
  bool Verbose = false;
};

inline FakeDesktop Desktop;

inline void FakeLog(const std::string& what) {
  if (Desktop.Verbose) fprintf(stderr, "[%s]\n", what.c_str());
}

inline void FakeCreate() {
  ++Desktop.Creates;
  Desktop.Title = TextWindow.Title;
  FakeLog("create");
}
inline void FakeDestroy() {
  ++Desktop.Destroys;
  FakeLog("destroy");
}
inline void FakeRepaint() {}
inline void FakeBeep() { ++Desktop.Beeps; }
inline void FakeShowTitle(const char* title) {
  Desktop.Title = title;
  FakeLog(std::string("title ") + title);
}
inline void FakeHandlePending() {
  ++Desktop.Services;
  while (!Desktop.Pending.empty()) {
    auto action = Desktop.Pending.front();
    Desktop.Pending.pop_front();
    action();
  }
}
inline void FakeWaitForEvent() {
  if (TextWindow.Reading && TextWindow.Focused) ++Desktop.WaitsWithCaret;
  if (Desktop.Later.empty()) {
    // A real desktop would wait for ever here.
    fprintf(stderr, "[waited for an action the test did not script]\n");
    abort();
  }
  auto action = Desktop.Later.front();
  Desktop.Later.pop_front();
  action();
}

inline constexpr WindowFace FakeFace = {FakeCreate,    FakeDestroy,       FakeRepaint,     FakeBeep,
                                        FakeShowTitle, FakeHandlePending, FakeWaitForEvent};

// The user's actions.
inline std::function<void()> Typed(std::string text) {
  return [text] { TypeText(text.data(), text.size()); };
}
inline std::function<void()> Scrolled(ScrollKey key) {
  return [key] { PressScrollKey(key, false); };
}
inline std::function<void()> BreakKey() {
  return [] { PressBreakKey(); };
}
inline std::function<void()> Closed() {
  return [] {
    FakeLog("close with " + std::to_string(TextWindow.TypeAheadCount) + " typed ahead");
    CloseWindowByUser();
  };
}

// A fresh window record and desktop for each test; the window has the focus
// whenever it exists.
class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Desktop = FakeDesktop{};
    ResetTextWindow();
    TextWindow.Focused = true;
    UseWindowFace(&FakeFace);
  }
};

// The text of one grid line, trailing blanks dropped.
inline std::string GridLine(int line) {
  std::string text(reinterpret_cast<const char*>(TextWindow.Grid[line]), GridColumns);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
