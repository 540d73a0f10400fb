// The console program's console (see terminal_console.h) on the platform's
// console device.  Output is written at once, one write per output
// statement.  A Ctrl-C typed during a read arrives as the key of code 3 and
// is a break; a break raised from outside is acted on at the next read or
// write: "^C" and a line end are shown and the run ends with 255.  A read
// that the process was stopped in and resumed from shows, after a line end,
// the line that was on the screen when it began (the prompt, or the
// overwrite question) and what has been typed since; so does a read that
// had to wait for the foreground after its line was shown.  (A line written
// from the background waits in the console device for the read that answers
// it.)
#include "console/terminal_console.h"

#include <cstring>

#include "console/line_editor.h"
#include "platform/break_event.h"
#include "platform/console_device.h"
#include "platform/files.h"
#include "stop/break_action.h"
#include "stop/stop.h"

namespace {

// The console of the program's process, one record.
struct TerminalRecord {
  bool HaveConsole;
  bool EditingLine;  // the read in progress is a line, not one key
  LineEditor Editor;
  // The text written since the last line end, as far as it fits: the
  // screen's current line when a read begins.
  size_t CurrentLineLength;
  char CurrentLine[1024];
};
TerminalRecord Terminal;

void NoteCurrentLine(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      Terminal.CurrentLineLength = 0;
    } else if (Terminal.CurrentLineLength < sizeof Terminal.CurrentLine) {
      Terminal.CurrentLine[Terminal.CurrentLineLength++] = text[i];
    }
  }
}

void Check(int outcome) {
  if (outcome == FileInterrupted) ActOnBreak();
  if (outcome != 0) RunStop(outcome);
}

void ShowBreak() {
  // The run is ending anyway: a console that fails here loses only the "^C".
  WriteToConsole("^C\n", 3);
}

void CheckBreak() { ActOnPendingBreak(); }

void EchoShow(const uint8_t* bytes, size_t count) { Check(WriteToConsole(reinterpret_cast<const char*>(bytes), count)); }
void EchoErase() { Check(WriteToConsole("\b \b", 3)); }
void EchoEndLine() { Check(WriteToConsole("\n", 1)); }
void NoShow(const uint8_t*, size_t) {}
void NoErase() {}
void NoEndLine() {}

constexpr LineEditorRules ConsoleRules{true};
constexpr LineEcho ConsoleEcho{EchoShow, EchoErase, EchoEndLine};
constexpr LineEcho SilentEcho{NoShow, NoErase, NoEndLine};

// After a stop and resume during a read: the line again.
void ShowLineAgain() {
  Check(WriteToConsole("\n", 1));
  Check(WriteToConsole(Terminal.CurrentLine, Terminal.CurrentLineLength));
  if (Terminal.EditingLine) Check(WriteToConsole(Terminal.Editor.Bytes, Terminal.Editor.Length));
}

// Begins a read.  One that waited for the foreground after its line went out
// shows that line again, as after a stop during the read.
void BeginRead() {
  int outcome = BeginConsoleRead();
  if (outcome == ConsoleResumed) {
    ShowLineAgain();
  } else {
    Check(outcome);
  }
}

// Reads one key while the console is in the modes of a read.
Key ReadOneKey() {
  Key key;
  for (;;) {
    int outcome = ReadConsoleKey(key);
    if (outcome != ConsoleResumed) {
      Check(outcome);
      break;
    }
    ShowLineAgain();
  }
  if (Terminal.HaveConsole && IsControlKey(key, KeyBreak)) ActOnBreak();
  return key;
}

void Start() {
  Terminal.HaveConsole = OpenConsoleDevice();
  AddExitStep(RestoreConsole);
  SetBreakAction(ShowBreak);
}

void Write(const char* text, size_t length) {
  CheckBreak();
  Check(WriteToConsole(text, length));
  NoteCurrentLine(text, length);
}

size_t ReadLine(char* line) {
  CheckBreak();
  BeginRead();
  StartLine(Terminal.Editor);
  Terminal.EditingLine = true;
  const LineEcho& echo = Terminal.HaveConsole ? ConsoleEcho : SilentEcho;
  while (!EditLine(Terminal.Editor, ReadOneKey(), ConsoleRules, echo)) {
  }
  Terminal.EditingLine = false;
  Terminal.CurrentLineLength = 0;  // Enter moved the echo to a new line
  EndConsoleRead();
  memcpy(line, Terminal.Editor.Bytes, Terminal.Editor.Length);
  return Terminal.Editor.Length;
}

int ReadKey() {
  CheckBreak();
  BeginRead();
  Key key = ReadOneKey();
  EndConsoleRead();
  return KeyCode(key);
}

}  // namespace

const ConsoleOps TerminalConsole = {Start, Write, ReadLine, ReadKey, nullptr};
