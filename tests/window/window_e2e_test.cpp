// The real windowed program end to end: without any display, and on a private
// X server of its own per test, driven with xdotool as a user would drive it.
// What the window shows is checked cell by cell for ink: the first and last
// column of each line that holds any, which pins down the lines and their
// lengths (the texts themselves are the driver's and the logic's business).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "window/x_session.h"

namespace {

const std::string Fixtures = std::string(BIMIX_FIXTURES) + "/window/";
const std::string Shots = BIMIX_SHOTS;

std::string ProgramPath() {
  char path[PATH_MAX];
  return realpath(BIMIX_PATH, path) != nullptr ? path : BIMIX_PATH;
}

// The title is the program's path, cut to 79 characters.
const std::string ActiveTitle = ProgramPath().substr(0, 79);
const std::string InactiveTitle = "(Inactive " + ActiveTitle + ")";

// The part of the grid a view shows.
struct View {
  int Column = 0, Line = 0;
  int Columns = 80, Lines = 25;
};

// The ink a view shows of a text as the window writes it: "\n" starts a
// line, column 80 wraps.  A "_" stands for the caret of a waiting read.
std::vector<InkSpan> InkOf(const std::string& text, const View& view = {}) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
      continue;
    }
    if (lines.back().size() == 80) lines.emplace_back();
    lines.back() += c;
  }
  std::vector<InkSpan> spans(size_t(view.Lines), InkSpan{-1, -1});
  for (int i = 0; i < view.Lines; ++i) {
    const size_t line = size_t(view.Line + i);
    if (line >= lines.size()) break;
    const std::string shown = lines[line].size() > size_t(view.Column)
                                  ? lines[line].substr(size_t(view.Column), size_t(view.Columns))
                                  : "";
    size_t first = shown.find_first_not_of(' ');
    if (first != std::string::npos) spans[size_t(i)] = InkSpan{int(first), int(shown.find_last_not_of(' '))};
  }
  return spans;
}

std::string Describe(const std::vector<InkSpan>& spans) {
  std::string text;
  for (size_t i = 0; i < spans.size(); ++i)
    if (spans[i].First >= 0)
      text += "line " + std::to_string(i) + ": " + std::to_string(spans[i].First) + ".." +
              std::to_string(spans[i].Last) + "\n";
  return text.empty() ? "(blank)\n" : text;
}

// The cells of a window that shows the whole grid.
CellGrid WholeGrid(const std::string& window) {
  const PixelSize size = WindowSize(window);
  return CellGrid{size.Width / 80, size.Height / 25, 80, 25};
}

// Waits until the window shows the text (it may still be drawing); cells
// that lie outside the view are not looked at.
void ExpectShown(const std::string& window, const std::string& text, const View& view = {},
                 const CellGrid* cells = nullptr) {
  const std::vector<InkSpan> expected = InkOf(text, view);
  std::vector<InkSpan> seen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    seen = ReadInk(window, cells != nullptr ? *cells : WholeGrid(window));
    if (seen == expected) return;
    usleep(50000);
  }
  ADD_FAILURE() << "the window shows\n" << Describe(seen) << "where it should show\n" << Describe(expected);
}

const std::string CountPrompt = "Number of variables             = ";
const std::string FirstPrompt = "input file correlation matrix 1 = ";
const std::string SecondPrompt = "input file correlation matrix 2 = ";
const std::string OutputPrompt = "output correlation matrix total = ";

std::string MakeFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/bimix-window-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = MakeFolder();
    ASSERT_FALSE(Folder.empty());
  }

  void TearDown() override {
    for (Program& program : Programs) KillProgram(program);
    StopXServer(Server);
    if (HasFailure())
      printf("the run folder is kept: %s\n", Folder.c_str());
    else
      RunTool({"rm", "-rf", Folder});
  }

  void StartServer() {
    Server.LogPath = Folder + "/xvfb.log";
    std::string reason;
    ASSERT_TRUE(StartXServer(Server, reason)) << reason;
  }

  Program& Start(const std::vector<std::string>& parameters, const std::string& folder = "") {
    Programs.push_back(StartProgram(BIMIX_PATH, parameters, folder.empty() ? Folder : folder));
    return Programs.back();
  }

  void Place(const std::string& fixture, const std::string& name) {
    WriteFile(Folder + "/" + name, ReadFile(Fixtures + fixture));
  }

  std::string Produced(const std::string& name) { return ReadFile(Folder + "/" + name); }

  // The one window with this title; empty (with the reason told) when there
  // is none.
  std::string TheWindow(const std::string& title) {
    std::vector<std::string> windows = FindWindows(ExactTitle(title), 15);
    if (windows.size() == 1) return windows[0];
    std::string programs;
    for (Program& program : Programs) {
      const int code = WaitForExit(program, 0);
      programs += code < 0 ? " running" : " ended with " + std::to_string(code);
    }
    ADD_FAILURE() << windows.size() << " windows titled " << title << "; programs:" << programs
                  << "; standard error: " << Produced("stderr.txt") << "; the X server on " << Server.Display
                  << " said:\n"
                  << Produced("xvfb.log");
    return "";
  }

  std::string Folder;
  XServer Server;
  std::deque<Program> Programs;  // references to its programs stay valid
};

using WindowWithoutDisplayTest = WindowRunTest;
using WindowOnDesktopTest = WindowRunTest;

// --- no display at all ------------------------------------------------------

// Forty-nine variables: means 1..49, unit spreads, no correlation.
std::string SampleOf49(int size) {
  std::string text;
  for (int i = 1; i <= 49; ++i) text += std::to_string(i) + " ";
  text += "\r\n";
  for (int i = 1; i <= 49; ++i) text += "1 ";
  text += "\r\n";
  for (int row = 0; row < 49; ++row) {
    for (int column = 0; column < 49; ++column) text += row == column ? "1 " : "0 ";
    text += "\r\n";
  }
  return text + std::to_string(size) + "\r\n";
}

TEST_F(WindowWithoutDisplayTest, RunsThatNeverUseTheConsoleNeedNoDisplay) {
  unsetenv("DISPLAY");
  Place("large-1.txt", "a.txt");
  Place("large-2.txt", "b.txt");
  Place("malformed-1.txt", "bad1.txt");
  Place("malformed-2.txt", "bad2.txt");
  WriteFile(Folder + "/s49a.txt", SampleOf49(10));
  WriteFile(Folder + "/s49b.txt", SampleOf49(30));
  const struct {
    const char* What;
    std::vector<std::string> Parameters;
    int Exit;
    std::string Error;  // a regular expression for standard error
    const char* Output;
  } cases[] = {
      {"all four parameters valid and a new output file", {"2", "a.txt", "b.txt", "out.txt"}, 0, "", "out.txt"},
      {"49 variables, the capacity", {"49", "s49a.txt", "s49b.txt", "out49.txt"}, 0, "", "out49.txt"},
      {"a run-time stop before any console use", {"2", "bad1.txt", "bad2.txt", "none.txt"}, 106,
       "Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n", nullptr},
      {"the window is needed for the first prompt", {}, 255,
       "bimix: no display for the window \\(DISPLAY is not set\\)\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Program& program = Start(c.Parameters);
    EXPECT_EQ(WaitForExit(program, 20), c.Exit);
    const std::string error = Produced("stderr.txt");
    EXPECT_TRUE(std::regex_match(error, std::regex(c.Error))) << error;
    EXPECT_EQ(Produced("stdout.txt"), "");
    if (c.Output != nullptr) {
      EXPECT_FALSE(Produced(c.Output).empty());
    }
  }
  EXPECT_EQ(Produced("out.txt"), ReadFile(Fixtures + "large-total.txt"));
  EXPECT_NE(access((Folder + "/none.txt").c_str(), F_OK), 0);
}

// --- on a desktop -----------------------------------------------------------

TEST_F(WindowOnDesktopTest, ACountOf50StopsWithTheMessageUnderTheInactiveTitle) {
  StartServer();
  Program& program = Start({"50"});
  const std::string window = TheWindow(InactiveTitle);
  ASSERT_FALSE(window.empty());
  ExpectShown(window,
              "\nError: Number of items may not exceed 49!\n"
              "       Number of items specified: 50\n"
              "       (Program stopped.)\n");
  EXPECT_TRUE(SaveScreenshot(window, Shots + "/inactive.png"));
  usleep(300000);
  ASSERT_TRUE(IsRunning(program)) << "the inactive window waits for the user";
  SendCloseCommand(SEND_CLOSE_PATH, window);
  EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(WindowOnDesktopTest, AWindowSmallerThanTheGridScrollsByKeys) {
  StartServer();
  Program& program = Start({"50"});
  const std::string window = TheWindow(InactiveTitle);
  ASSERT_FALSE(window.empty());
  const std::string message =
      "\nError: Number of items may not exceed 49!\n"
      "       Number of items specified: 50\n"
      "       (Program stopped.)\n";
  ExpectShown(window, message);
  const CellGrid whole = WholeGrid(window);
  const int bar = 16;  // the toolkit's scroll bar

  // The user may size it between 16 x 4 cells (with the bars) and the grid.
  const std::string hints = RunTool({"xprop", "-id", window, "WM_NORMAL_HINTS"}).Output;
  EXPECT_NE(hints.find("minimum size: " + std::to_string(16 * whole.Width + bar) + " by " +
                       std::to_string(4 * whole.Height + bar)),
            std::string::npos)
      << hints;
  EXPECT_NE(hints.find("maximum size: " + std::to_string(80 * whole.Width) + " by " +
                       std::to_string(25 * whole.Height)),
            std::string::npos)
      << hints;

  ResizeWindow(window, 40 * whole.Width + bar, 10 * whole.Height + bar);
  const CellGrid small{whole.Width, whole.Height, 40, 10};
  ExpectShown(window, message, View{0, 0, 40, 10}, &small);
  FocusWindow(window);
  const struct {
    const char* Keys;
    View Shown;
  } steps[] = {
      {"End", {40, 0, 40, 10}},           {"ctrl+End", {40, 15, 40, 10}},
      {"ctrl+Home Home", {0, 0, 40, 10}}, {"Right Right Down", {2, 1, 40, 10}},
      {"Page_Down", {2, 11, 40, 10}},     {"Page_Up", {2, 1, 40, 10}},
      {"ctrl+Right", {40, 1, 40, 10}},    {"ctrl+Left Up", {0, 0, 40, 10}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Keys);
    PressKeys(step.Keys);
    ExpectShown(window, message, step.Shown, &small);
  }
  SendCloseCommand(SEND_CLOSE_PATH, window);
  EXPECT_EQ(WaitForExit(program, 10), 0);
}

TEST_F(WindowOnDesktopTest, TypedParametersAndAKeyAtTheOverwriteQuestion) {
  StartServer();
  Place("large-1.txt", "\xC3\xA4-1.txt");  // typed as Latin-1, found in UTF-8
  Place("large-2.txt", "b.txt");
  WriteFile(Folder + "/out.txt", "previous totals\r\n");
  ASSERT_TRUE(AddKeysym("adiaeresis"));
  Program& program = Start({});
  const std::string window = TheWindow(ActiveTitle);
  ASSERT_FALSE(window.empty());
  FocusWindow(window);
  ExpectShown(window, CountPrompt + "_");

  // Escape neither closes the window nor clears the line.
  TypeText("2");
  PressKeys("Escape Return");
  TypeText("\xC3\xA4-1.txt");
  PressKeys("Return");
  TypeText("b.txt");
  PressKeys("Return");
  TypeText("out.txt");
  PressKeys("Return");
  const std::string question = CountPrompt + "2\n" + FirstPrompt + "X-1.txt\n" + SecondPrompt + "b.txt\n" +
                               OutputPrompt + "out.txt\n\noutput-file\n" + ProgramPath() + "\\out.txt\n" +
                               "exists already. Overwrite? (Y/N) _";
  ExpectShown(window, question);
  EXPECT_TRUE(SaveScreenshot(window, Shots + "/prompt.png"));

  // An arrow key scrolls the view and is no answer.
  PressKeys("Up");
  usleep(500000);
  ASSERT_TRUE(IsRunning(program));
  EXPECT_EQ(WindowTitle(window), ActiveTitle);

  TypeText("y");
  EXPECT_EQ(WaitForExit(program, 20), 0) << "the window closes at once after a successful run";
  EXPECT_EQ(Produced("out.txt"), ReadFile(Fixtures + "large-total.txt"));
  EXPECT_EQ(Produced("stdout.txt") + Produced("stderr.txt"), "");
}

TEST_F(WindowOnDesktopTest, ABreakKeyAtAPromptEndsWith255AfterTheInactiveState) {
  StartServer();
  for (const char* keys : {"ctrl+c", "ctrl+Pause"}) {
    SCOPED_TRACE(keys);
    Program& program = Start({"2"});
    const std::string window = TheWindow(ActiveTitle);
    ASSERT_FALSE(window.empty());
    FocusWindow(window);
    ExpectShown(window, FirstPrompt + "_");
    PressKeys(keys);
    EXPECT_EQ(TheWindow(InactiveTitle), window);
    ExpectShown(window, FirstPrompt);  // no text for the break, no caret
    ASSERT_TRUE(IsRunning(program));
    SendCloseCommand(SEND_CLOSE_PATH, window);
    EXPECT_EQ(WaitForExit(program, 10), 255);
  }
}

TEST_F(WindowOnDesktopTest, ClosingTheWindowAtAPromptEndsWith255AtOnce) {
  StartServer();
  Program& program = Start({"2"});
  const std::string window = TheWindow(ActiveTitle);
  ASSERT_FALSE(window.empty());
  FocusWindow(window);
  ExpectShown(window, FirstPrompt + "_");
  SendCloseCommand(SEND_CLOSE_PATH, window);
  EXPECT_EQ(WaitForExit(program, 3), 255);
  EXPECT_EQ(Produced("stdout.txt") + Produced("stderr.txt"), "");
}

TEST_F(WindowOnDesktopTest, AMalformedNumberShowsTheStopReportInABoxAlone) {
  StartServer();
  Place("malformed-1.txt", "a.txt");
  Place("malformed-2.txt", "b.txt");
  Program& program = Start({"2", "a.txt", "b.txt", "out.txt"});
  const IconNamedWindow box = FindWindowByIconName("Runtime error", 15);
  ASSERT_FALSE(box.Window.empty()) << "no message box";
  EXPECT_TRUE(std::regex_match(box.IconName, std::regex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
      << box.IconName;
  EXPECT_EQ(box.IconName.find("FFFF:FFFF"), std::string::npos);
  EXPECT_TRUE(FindWindows(ExactTitle(ActiveTitle), 0).empty()) << "the run never showed its window";
  usleep(300000);
  ASSERT_TRUE(IsRunning(program)) << "the box waits for OK";
  FocusWindow(box.Window);
  PressKeys("Return");
  EXPECT_EQ(WaitForExit(program, 10), 106);
  EXPECT_NE(access((Folder + "/out.txt").c_str(), F_OK), 0);
  EXPECT_EQ(Produced("stdout.txt") + Produced("stderr.txt"), "");
}

TEST_F(WindowOnDesktopTest, ADivisionByZeroIsReportedAtFFFFFFFFWithTheWindowBehind) {
  StartServer();
  Place("size0-1.txt", "a.txt");
  Place("size0-2.txt", "b.txt");
  WriteFile(Folder + "/out.txt", "previous totals\r\n");
  Program& program = Start({"1", "a.txt", "b.txt", "out.txt", "y"});
  const IconNamedWindow box = FindWindowByIconName("Runtime error", 15);
  EXPECT_EQ(box.IconName, "Runtime error 200 at FFFF:FFFF.");
  EXPECT_EQ(FindWindows(ExactTitle(ActiveTitle), 0).size(), 1u) << "the window stays, not inactive";
  FocusWindow(box.Window);
  PressKeys("Return");
  EXPECT_EQ(WaitForExit(program, 10), 200);
  EXPECT_EQ(Produced("out.txt"), "previous totals\r\n");
}

TEST_F(WindowOnDesktopTest, SeveralCopiesRunAtOnceEachWithItsOwnWindow) {
  StartServer();
  const std::string other = Folder + "/other";
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  Program& first = Start({"50"});
  Program& second = Start({"-1"}, other);
  const std::vector<std::string> windows = FindWindows(ExactTitle(InactiveTitle), 15, 2);
  ASSERT_EQ(windows.size(), 2u);
  SendCloseCommand(SEND_CLOSE_PATH, windows[0]);
  SendCloseCommand(SEND_CLOSE_PATH, windows[1]);
  EXPECT_EQ(WaitForExit(first, 10), 0);
  EXPECT_EQ(WaitForExit(second, 10), 0);
}

// A break key while an input that never ends is read (/dev/zero): the window
// is serviced between the blocks, so the key reaches the run, which ends as
// a break.
TEST_F(WindowOnDesktopTest, ABreakKeyEndsARunWhoseInputNeverEnds) {
  StartServer();
  Place("large-2.txt", "b.txt");
  WriteFile(Folder + "/out.txt", "previous totals\r\n");
  Program& program = Start({"2", "/dev/zero", "b.txt", "out.txt"});
  const std::string window = TheWindow(ActiveTitle);
  ASSERT_FALSE(window.empty());
  FocusWindow(window);
  ExpectShown(window, "\noutput-file\n" + ProgramPath() + "\\out.txt\nexists already. Overwrite? (Y/N) _");
  TypeText("y");
  usleep(200000);
  ASSERT_TRUE(IsRunning(program));
  PressKeys("ctrl+c");
  EXPECT_EQ(TheWindow(InactiveTitle), window);
  SendCloseCommand(SEND_CLOSE_PATH, window);
  EXPECT_EQ(WaitForExit(program, 10), 255);
  EXPECT_EQ(Produced("out.txt"), "previous totals\r\n");
}

// An interrupt signal wakes the toolkit's wait at once, at a prompt (a
// break: the window becomes inactive) and in the inactive state (the end, as
// the close command would), with no event of the desktop to help it.
TEST_F(WindowOnDesktopTest, AnInterruptSignalEndsTheWaitAtOnce) {
  StartServer();
  for (const char* count : {"2", "50"}) {
    SCOPED_TRACE(count);
    Program& program = Start({count});
    const bool atPrompt = std::string(count) == "2";
    const std::string window = TheWindow(atPrompt ? ActiveTitle : InactiveTitle);
    ASSERT_FALSE(window.empty());
    usleep(100000);
    if (atPrompt) {
      kill(program.Pid, SIGINT);
      EXPECT_EQ(TheWindow(InactiveTitle), window);
      usleep(100000);
    }
    kill(program.Pid, SIGINT);
    EXPECT_EQ(WaitForExit(program, 3), atPrompt ? 255 : 0);
  }
}

// When the connection to the display is lost, the program ends with the code
// it has at that point, after one line on standard error.
TEST_F(WindowOnDesktopTest, ALostDisplayEndsWithTheCodeOfTheRunsState) {
  Place("malformed-1.txt", "a.txt");
  Place("malformed-2.txt", "b.txt");
  const struct {
    const char* What;
    std::vector<std::string> Parameters;
    std::string Title;  // a window to wait for, or "" for the stop box
    int Exit;
  } cases[] = {
      {"at a prompt, while the run is active", {"2"}, ActiveTitle, 255},
      {"in the inactive state after a stop of the program's own", {"50"}, InactiveTitle, 0},
      {"while the stop report's box is up", {"2", "a.txt", "b.txt", "out.txt"}, "", 106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    StartServer();
    Program& program = Start(c.Parameters);
    if (c.Title.empty()) {
      const IconNamedWindow box = FindWindowByIconName("Runtime error", 15);
      ASSERT_FALSE(box.Window.empty()) << "no message box";
      EXPECT_EQ(WindowTitle(box.Window), "Error");
    } else {
      ASSERT_FALSE(TheWindow(c.Title).empty());
    }
    usleep(200000);
    StopXServer(Server);
    EXPECT_EQ(WaitForExit(program, 10), c.Exit);
    EXPECT_EQ(Produced("stderr.txt"), "bimix: the connection to the window's display was lost\n");
  }
}

}  // namespace
