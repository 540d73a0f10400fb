// The logic of the text window without a display: the write rules and the
// scrolling of the grid, the type-ahead, the keys that scroll the view, the
// window's reads and their editing, and the states with their titles and
// exit codes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/text_window.h"
#include "platform/process.h"
#include "stop/stop.h"
#include "window/fake_desktop.h"

namespace {

void Write(const std::string& latin1) {
  WindowWrite(reinterpret_cast<const uint8_t*>(latin1.data()), latin1.size());
}

// The returned length bounds the text, so the helper does not rely on a terminating zero.
std::string ReadLineText() {
  char line[MaxLineBytes];
  return std::string(line, WindowConsole.ReadLine(line));
}

// --- writing ----------------------------------------------------------------

TEST_F(TextWindowTest, WritesEachCharacterByItsRule) {
  // Exactly one grid row, so the last character reaches the wrap without going past it.
  const std::string full(80, 'x');
  const struct {
    const char* What;
    std::string Text;
    // Rows beyond those listed are not compared. GridLine drops trailing blanks, so a blanked cell
    // at the end looks like one never written: "ABC" with two backspaces and an X gives "AX".
    std::vector<std::string> Lines;  // the first lines of the grid afterwards
    int Column, Line;                // the cursor afterwards
    int Beeps;
  } cases[] = {
      {"printable characters move right", "AB", {"AB"}, 2, 0, 0},
      {"Latin-1 letters are characters", "\xE9\xFF", {"\xE9\xFF"}, 2, 0, 0},
      {"CR starts a new line", "AB\rC", {"AB", "C"}, 1, 1, 0},
      {"LF is ignored, so CR LF is one new line", "A\nB\r\nC", {"AB", "C"}, 1, 1, 0},
      {"BS blanks the cell before the cursor", "ABC\b\bX", {"AX"}, 2, 0, 0},
      {"BS at column 0 does nothing", "A\r\bB", {"A", "B"}, 1, 1, 0},
      {"BEL beeps and writes nothing", "A\aB", {"AB"}, 2, 0, 1},
      {"other control characters are ignored", std::string("A\t\x1b\x1a\x01") + '\0' + "B", {"AB"}, 2, 0, 0},
      {"column 80 starts a new line", full, {full, ""}, 0, 1, 0},
      {"and the next character goes there", full + "y", {full, "y"}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case needs an empty grid, a cursor at the origin and a beep count of 0, which the
    // fixture otherwise gives once per test.
    SetUp();
    Write(c.Text);
    for (size_t line = 0; line < c.Lines.size(); ++line) EXPECT_EQ(GridLine(int(line)), c.Lines[line]) << line;
    EXPECT_EQ(TextWindow.CursorColumn, c.Column);
    EXPECT_EQ(TextWindow.CursorLine, c.Line);
    EXPECT_EQ(Desktop.Beeps, c.Beeps);
  }
}

TEST_F(TextWindowTest, ANewLineFromTheLastLineDropsTheTopLine) {
  // Fills all 25 lines. The last one gets no CR, because that would already scroll the grid before
  // the first checks.
  for (int line = 0; line < GridLines; ++line) Write("line " + std::to_string(line) + (line < 24 ? "\r" : ""));
  ASSERT_EQ(TextWindow.CursorLine, 24);
  EXPECT_EQ(GridLine(0), "line 0");

  Write("\r");
  EXPECT_EQ(GridLine(0), "line 1");
  EXPECT_EQ(GridLine(23), "line 24");
  EXPECT_EQ(GridLine(24), "");
  EXPECT_EQ(TextWindow.CursorColumn, 0);
  EXPECT_EQ(TextWindow.CursorLine, 24);

  // A wrap at column 80 of the last line scrolls the same way.
  Write(std::string(80, 'w'));
  EXPECT_EQ(GridLine(23), std::string(80, 'w'));
  EXPECT_EQ(GridLine(22), "line 24");
  EXPECT_EQ(TextWindow.CursorLine, 24);
}

TEST_F(TextWindowTest, ConsoleWriteShowsUtf8TextInLatin1) {
  const struct {
    const char* What;
    // Literals are split after a hex escape where the next letter is itself a hex digit; "\xFFb"
    // would be read as one escape.
    std::string Utf8;
    // A valid character outside Latin-1 takes one cell whatever its byte count, so the three bytes
    // of the euro sign give a single question mark. Invalid bytes take one cell each and keep
    // their value.
    std::string Shown;
  } cases[] = {
      {"a character inside Latin-1", "caf\xC3\xA9", "caf\xE9"},
      {"a character outside Latin-1", "5 \xE2\x82\xAC", "5 ?"},
      {"a character beyond the basic plane", "\xF0\x9F\x98\x80!", "?!"},
      {"an invalid byte stands for itself", "a\xFF" "b", "a\xFF" "b"},
      {"an overlong form is two bytes", "\xC0\xAF", "\xC0\xAF"},
      {"a cut sequence at the end", "ab\xC3", "ab\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    WindowConsole.Write(c.Utf8.data(), c.Utf8.size());
    EXPECT_EQ(GridLine(0), c.Shown);
  }
}

TEST_F(TextWindowTest, ConsoleWriteCreatesTheWindowOnceAndServicesItAfterEachStatement) {
  EXPECT_FALSE(TextWindow.Exists);
  // Here the line feed does start a new line, unlike in WindowWrite, which ignores it. The
  // console's Write therefore has to translate line ends on the way to the grid.
  WindowConsole.Write("one\n", 4);
  WindowConsole.Write("two", 3);
  EXPECT_TRUE(TextWindow.Exists);
  EXPECT_EQ(Desktop.Creates, 1);
  // One service for each Write call, whether or not the text ends a line.
  EXPECT_EQ(Desktop.Services, 2);
  EXPECT_EQ(GridLine(0), "one");
  EXPECT_EQ(GridLine(1), "two");
}

// --- the view ---------------------------------------------------------------

TEST_F(TextWindowTest, ScrollKeysMoveTheViewInsideTheGrid) {
  Write("x");
  SetViewSize(20, 5);  // the largest origin is then 60, 20
  // The limits come from 80 - 20 columns and 25 - 5 lines. Ctrl with Left or Right moves by a view
  // width, so 30 becomes 10 and 50 stops at 60. Ctrl+Up still moves one line. Home and End change
  // the column, but with Ctrl they change the line and leave the column alone.
  const struct {
    ScrollKey Key;
    bool Ctrl;
    int FromColumn, FromLine;
    int Column, Line;
  } cases[] = {
      {ScrollKey::Right, false, 0, 0, 1, 0},     {ScrollKey::Left, false, 0, 0, 0, 0},
      {ScrollKey::Right, true, 50, 0, 60, 0},    {ScrollKey::Left, true, 30, 0, 10, 0},
      {ScrollKey::Down, false, 0, 20, 0, 20},    {ScrollKey::Up, true, 0, 3, 0, 2},
      {ScrollKey::PageDown, false, 0, 3, 0, 8},  {ScrollKey::PageUp, false, 0, 3, 0, 0},
      {ScrollKey::Home, false, 40, 10, 0, 10},   {ScrollKey::End, false, 0, 10, 60, 10},
      {ScrollKey::Home, true, 40, 10, 40, 0},    {ScrollKey::End, true, 40, 10, 40, 20},
  };
  for (const auto& c : cases) {
    // Places the origin afresh, so no case depends on where the one before it ended.
    ScrollWindowTo(c.FromColumn, c.FromLine);
    PressScrollKey(c.Key, c.Ctrl);
    EXPECT_EQ(TextWindow.OriginColumn, c.Column) << int(c.Key) << " ctrl " << c.Ctrl << " from " << c.FromColumn;
    EXPECT_EQ(TextWindow.OriginLine, c.Line) << int(c.Key) << " ctrl " << c.Ctrl << " from " << c.FromLine;
  }
  // Scroll keys move the view and must not turn up as input for a later read.
  EXPECT_EQ(TextWindow.TypeAheadCount, 0);

  // A larger view takes the origin back inside the new range.
  ScrollWindowTo(60, 20);
  // A view as large as the grid leaves 0, 0 as the only valid origin.
  SetViewSize(80, 25);
  EXPECT_EQ(TextWindow.OriginColumn, 0);
  EXPECT_EQ(TextWindow.OriginLine, 0);
}

TEST_F(TextWindowTest, TrackingScrollsAsLittleAsShowsTheCursor) {
  SetViewSize(20, 5);
  Write(std::string(30, 'a'));  // cursor at column 30
  EXPECT_EQ(TextWindow.OriginColumn, 11);
  EXPECT_EQ(TextWindow.OriginLine, 0);
  Write("\r\r\r\r\r\r");  // cursor at 0, 6
  EXPECT_EQ(TextWindow.OriginColumn, 0);
  EXPECT_EQ(TextWindow.OriginLine, 2);
  ScrollWindowTo(0, 0);  // the user scrolls away; the next write comes back
  Write("b");
  EXPECT_EQ(TextWindow.OriginLine, 2);

  TextWindow.AutoTracking = false;
  ScrollWindowTo(0, 0);
  Write("c");
  EXPECT_EQ(TextWindow.OriginLine, 0);
}

// --- typing -----------------------------------------------------------------

TEST_F(TextWindowTest, TypeAheadKeepsTheFirst64CharactersInOrder) {
  // No read takes characters meanwhile, so the last six of the 70 find the buffer full and are
  // dropped; the older ones are not overwritten.
  for (int i = 0; i < 70; ++i) TypeCharacter(uint8_t('0' + i));
  ASSERT_EQ(TextWindow.TypeAheadCount, TypeAheadCapacity);
  EXPECT_EQ(TextWindow.TypeAhead[0], '0');
  EXPECT_EQ(TextWindow.TypeAhead[63], '0' + 63);
}

TEST_F(TextWindowTest, TypedTextOutsideLatin1NeverReachesTheTypeAhead) {
  // Typing is stricter than output: the euro sign, the bad byte and the emoji vanish entirely,
  // with no question mark or raw byte in their place. The é arrives as one Latin-1 byte.
  const std::string text = "a\xE2\x82\xAC\xC3\xA9\xFF\xF0\x9F\x98\x80z";  // a € é (bad byte) 😀 z
  TypeText(text.data(), text.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(TextWindow.TypeAhead), size_t(TextWindow.TypeAheadCount)),
            "a\xE9z");
}

TEST_F(TextWindowTest, BreakKeysAreBreaksOnlyWhileSwitchedOn) {
  TypeCharacter(3);
  EXPECT_TRUE(TextWindow.BreakRequested);
  EXPECT_EQ(TextWindow.TypeAheadCount, 0);
  // BreakRequested stays set, so the record is reset before the other break key is tried.
  SetUp();
  PressBreakKey();
  EXPECT_TRUE(TextWindow.BreakRequested);

  SetUp();
  // With breaks off the two keys differ: character 3 (Ctrl+C) is queued like any other, while the
  // Break key leaves nothing, hence the count of 1.
  TextWindow.CheckBreak = false;
  TypeCharacter(3);
  PressBreakKey();
  EXPECT_FALSE(TextWindow.BreakRequested);
  ASSERT_EQ(TextWindow.TypeAheadCount, 1);
  EXPECT_EQ(TextWindow.TypeAhead[0], 3);
}

// --- reading ----------------------------------------------------------------

TEST_F(TextWindowTest, ReadKeyAnswersWithTypedCharactersOnly) {
  TypeText("ab", 2);  // typed while no read waited
  Desktop.Later = {Scrolled(ScrollKey::Down), Scrolled(ScrollKey::End), Typed("c")};
  EXPECT_EQ(WindowConsole.ReadKey(), 'a');
  EXPECT_EQ(WindowConsole.ReadKey(), 'b');
  // Both reads were answered from the type-ahead, so neither had to wait.
  EXPECT_EQ(Desktop.WaitsWithCaret, 0);
  EXPECT_EQ(WindowConsole.ReadKey(), 'c');
  // One wait for each scripted action: the two scroll keys do not satisfy the read, and the typed
  // c does.
  EXPECT_EQ(Desktop.WaitsWithCaret, 3);  // the caret showed while it waited
  EXPECT_FALSE(TextWindow.Reading);
  EXPECT_TRUE(Desktop.Later.empty());
  EXPECT_EQ(GridLine(0), "");  // nothing is echoed
}

TEST_F(TextWindowTest, ReadLineEditsEchoesAndGivesUtf8) {
  const struct {
    const char* What;
    // Splitting the keys over several actions makes the read keep its partial line across waits.
    // In the Backspace case the third action removes the a and then finds nothing left to remove.
    std::vector<std::string> Keys;  // one action each
    std::string Line;               // as ReadLine gives it
    std::string Echo;               // grid line 0 afterwards
  } cases[] = {
      {"Enter ends the line", {"ab", "\r"}, "ab", "ab"},
      {"Backspace removes and blanks, also past the start", {"abc", "\b\b", "\b\b", "d\r"}, "d", "d"},
      {"Esc, Tab and Ctrl+Z are ignored", {"a\x1b", "\t\x1a" "b", "\r"}, "ab", "ab"},
      {"Latin-1 characters leave in UTF-8", {"\xC3\xA9t\xC3\xA9\r"}, "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetUp();
    for (const std::string& key : c.Keys) Desktop.Later.push_back(Typed(key));
    EXPECT_EQ(ReadLineText(), c.Line);
    EXPECT_EQ(GridLine(0), c.Echo);
    EXPECT_EQ(TextWindow.CursorColumn, 0);  // Enter wrote CR
    EXPECT_EQ(TextWindow.CursorLine, 1);
  }
}

TEST_F(TextWindowTest, ReadLineTakes126CharactersAndIgnoresMore) {
  std::string typed;
  for (int i = 0; i < 130; ++i) typed += char('a' + i % 26);
  // The pieces respect the 64-character type-ahead. The second has 66 characters and loses two,
  // but the line needs just 62 more. Enter comes separately, because behind those 66 it would be
  // dropped and the read would never end.
  Desktop.Later = {Typed(typed.substr(0, 64)), Typed(typed.substr(64)), Typed("\r")};
  const std::string line = ReadLineText();
  EXPECT_EQ(line, typed.substr(0, 126));
  // Characters past the limit are not echoed either. The 126 fill row 0 and 46 cells of row 1, so
  // Enter leaves the cursor on row 2.
  EXPECT_EQ(GridLine(0) + GridLine(1), typed.substr(0, 126));
  EXPECT_EQ(TextWindow.CursorLine, 2);
}

TEST_F(TextWindowTest, CharactersTypedWhileTheProgramWritesAnswerTheNextReads) {
  // Later stays empty, so the test aborts if either read waits instead of using the queued keys.
  Desktop.Pending = {Typed("7\rname\r")};
  WindowConsole.Write("prompt ", 7);  // the service after it takes the keys
  EXPECT_EQ(ReadLineText(), "7");
  EXPECT_EQ(ReadLineText(), "name");
  // The echo appears when the read takes the character, not when it is typed, so it lands after
  // the prompt.
  EXPECT_EQ(GridLine(0), "prompt 7");
  EXPECT_EQ(GridLine(1), "name");
}

// --- titles -----------------------------------------------------------------

TEST_F(TextWindowTest, TitleIsThePathInLatin1CutTo79Characters) {
  SetWindowTitle("/home/zo\xC3\xAB/\xE2\x82\xAC/bimix");
  EXPECT_STREQ(TextWindow.Title, "/home/zo\xEB/?/bimix");
  const std::string longPath = "/" + std::string(100, 'p');
  SetWindowTitle(longPath.c_str());
  // The path has 101 characters; the title keeps its beginning.
  EXPECT_EQ(std::string(TextWindow.Title), longPath.substr(0, 79));
}

// --- states and the ways of ending ------------------------------------------

// Runs the window's start-up and a body in a child process whose end the
// death test inspects; the desktop writes what it is asked to do.
#define EXPECT_RUN_END(body, code, pattern)              \
  EXPECT_EXIT(                                           \
      {                                                  \
        Desktop.Verbose = true;                          \
        SetStopReporter(ReportWithWindowState);          \
        WindowConsole.Start();                           \
        body;                                            \
      },                                                 \
      ::testing::ExitedWithCode(code), pattern)

// Notes whether the window exists at the moment of the report, which lets a pattern check the
// order of reporting and closing.
void ReportWithWindowState(const char* text, size_t length) {
  fprintf(stderr, "[report %.*s with the window %s]\n", int(length), text,
          TextWindow.Exists ? "shown" : "absent");
}

// The title the program's path gives (an ASCII path, cut to 79 characters),
// as a pattern of the death tests, which on Windows are of the simple kind:
// every mark is escaped.
std::string ProgramPathForTitle() {
  std::string pattern, path(ProgramPathCapacity, '\0');
  path.resize(ObtainProgramPath(path.data(), path.size()));
  for (char c : path.substr(0, 79)) {
    if (ispunct(static_cast<unsigned char>(c))) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

using TextWindowStateTest = TextWindowTest;

TEST_F(TextWindowStateTest, TheWindowIsAbsentUntilTheFirstOutputOrInput) {
  Desktop.Later = {Typed("y")};
  // The pattern is anchored at both ends, so an extra request or a different order fails. The
  // creation line must stand between the start-up check and the answer to the read.
  EXPECT_RUN_END(
      {
        FakeLog(TextWindow.Exists ? "a window after start-up" : "no window after start-up");
        const int key = WindowConsole.ReadKey();  // a read alone creates it too
        FakeLog("read " + std::string(1, char(key)) + " in the window titled " + Desktop.Title);
        CloseWindowAndEnd();
      },
      0,
      "^\\[no window after start-up\\]\n\\[create\\]\n\\[read y in the window titled " + ProgramPathForTitle() +
          "\\]\n\\[destroy\\]\n$");
}

TEST_F(TextWindowStateTest, ASuccessfulRunClosesTheWindowAtOnce) {
  EXPECT_RUN_END(CloseWindowAndEnd(), 0, "^$");  // no window, nothing to do
  // No title line is expected: a normal end skips the inactive state and waits for nobody.
  EXPECT_RUN_END(
      {
        WindowConsole.Write("x", 1);
        CloseWindowAndEnd();
      },
      0, "^\\[create\\]\n\\[destroy\\]\n$");
}

TEST_F(TextWindowStateTest, AStopOfTheRunsOwnLeavesTheWindowInactiveUntilClosed) {
  // The break keys are off in the inactive state: Ctrl+C is a typed character.
  Desktop.Later = {Typed("\x03"), Scrolled(ScrollKey::Down), Closed()};
  // The exit code given to Halt survives the wait for the user. The one character typed ahead is
  // the Ctrl+C, queued instead of causing a second break.
  EXPECT_RUN_END(
      {
        WindowConsole.Write("(Program stopped.)\n", 19);
        Halt(0);
      },
      0, "^\\[create\\]\n\\[title \\(Inactive " + ProgramPathForTitle() + "\\)\\]\n\\[close with 1 typed ahead\\]\n\\[destroy\\]\n$");
  // The script is still in Desktop.Later here, since the first child used up its own copy; the
  // empty output shows that the close was not played.
  EXPECT_RUN_END(Halt(0), 0, "^$");  // without a window the program ends at once
}

TEST_F(TextWindowStateTest, ABreakAtAPromptEndsWith255AfterTheInactiveState) {
  for (auto breakKey : {Typed("\x03"), BreakKey()}) {
    // The break arrives while ReadLine waits, and the close is played in the inactive state that
    // follows. Without it that state would run out of actions and abort.
    Desktop.Later = {breakKey, Closed()};
    EXPECT_RUN_END(
        {
          WindowConsole.Write("prompt = ", 9);
          char line[MaxLineBytes];
          WindowConsole.ReadLine(line);
        },
        255,
        "^\\[create\\]\n\\[title \\(Inactive .*\\)\\]\n\\[close with 0 typed ahead\\]\n\\[destroy\\]\n$");
  }
}

TEST_F(TextWindowStateTest, ClosingTheWindowDuringTheRunEndsWith255AtOnce) {
  // The read takes the a before the close comes, hence 0 typed ahead. The missing title line shows
  // that the inactive state is skipped.
  Desktop.Later = {Typed("a"), Closed()};
  EXPECT_RUN_END(
      {
        WindowConsole.Write("prompt = ", 9);
        char line[MaxLineBytes];
        WindowConsole.ReadLine(line);
      },
      255, "^\\[create\\]\n\\[close with 0 typed ahead\\]\n\\[destroy\\]\n$");
  // A close given while the run was busy takes effect at the service after
  // the next output.
  Desktop.Pending = {Closed()};
  EXPECT_RUN_END(WindowConsole.Write("a", 1), 255, "^\\[create\\]\n\\[close with 0 typed ahead\\]\n\\[destroy\\]\n$");
}

TEST_F(TextWindowStateTest, ARunTimeStopReportsWithTheActiveWindowStillShown) {
  // The log ends with the report, so no destroy request follows it. The exit code is the error
  // number, and the location prints as four hex digits on each side of the colon.
  EXPECT_RUN_END(
      {
        WindowConsole.Write("x", 1);
        RunStopAt(106, CodeLocation{1, 0x2A4F});
      },
      106, "^\\[create\\]\n\\[report Runtime error 106 at 0001:2A4F\\. with the window shown\\]\n$");
  // A stop before any output reports the same way and does not create a window just for that.
  EXPECT_RUN_END(RunStopAt(200, CodeLocation{0xFFFF, 0xFFFF}), 200,
                 "^\\[report Runtime error 200 at FFFF:FFFF\\. with the window absent\\]\n$");
}

}  // namespace
