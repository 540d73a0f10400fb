// The terminal console (see terminal_console.h).  Output is written at once,
// one write per output statement; a line end reaches the terminal as CR LF
// (written so while the terminal is raw, or left to the terminal's own LF to
// CR LF mapping otherwise).  A Ctrl-C typed during a read arrives as
// byte 3 and is a break; a SIGINT raises the break flag, which the next read
// or write acts on: "^C" and a line end are shown and the run ends with 255.
// A read that the process was stopped in and resumed from shows, after a line
// end, the line that was on the screen when it began (the prompt, or the
// overwrite question) and what has been typed since.
#include "console/terminal_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/terminal.h"
#include "runtime/break_signal.h"
#include "runtime/fatal_signals.h"
#include "runtime/stop.h"

namespace {

bool HaveTerminal = false;
int OutputFd = STDERR_FILENO;
KeySource Keys;
LineEditor Editor;
bool EditingLine = false;  // the read in progress is a line, not one key

// The text written since the last line end, as far as it fits: the screen's
// current line when a read begins.
char CurrentLine[1024];
size_t CurrentLineLength = 0;

void NoteCurrentLine(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      CurrentLineLength = 0;
    } else if (CurrentLineLength < sizeof CurrentLine) {
      CurrentLine[CurrentLineLength++] = text[i];
    }
  }
}

void WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(OutputFd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RunStop(n < 0 ? errno : 5);
    bytes += n;
    count -= size_t(n);
  }
}

// Writes text, each "\n" as CR LF on the terminal.
void WriteText(const char* text, size_t length) {
  if (!HaveTerminal || !TerminalNeedsCarriageReturn()) return WriteAll(text, length);
  char chunk[512];
  size_t used = 0;
  for (size_t i = 0; i < length; ++i) {
    if (used + 2 > sizeof chunk) {
      WriteAll(chunk, used);
      used = 0;
    }
    if (text[i] == '\n') chunk[used++] = '\r';
    chunk[used++] = text[i];
  }
  WriteAll(chunk, used);
}

// Before every wait for a key: in the foreground only, and after a stop and
// resume, the line again.
void BeforeKeyWait() {
  AwaitForeground();
  if (!TakeResumedDuringRead()) return;
  WriteAll("\r\n", 2);
  WriteAll(CurrentLine, CurrentLineLength);
  if (EditingLine) WriteAll(Editor.Bytes, Editor.Length);
}

void ShowBreak() {
  // The run is ending anyway: a terminal that fails here loses only the "^C".
  const char* text = HaveTerminal && TerminalNeedsCarriageReturn() ? "^C\r\n" : "^C\n";
  ssize_t ignored = write(OutputFd, text, strlen(text));
  (void)ignored;
}

void CheckBreak() {
  if (BreakPending()) ActOnBreak();
}

void EchoShow(const uint8_t* bytes, size_t count) { WriteAll(reinterpret_cast<const char*>(bytes), count); }
void EchoErase() { WriteAll("\b \b", 3); }
void EchoEndLine() { WriteAll("\r\n", 2); }
void NoShow(const uint8_t*, size_t) {}
void NoErase() {}
void NoEndLine() {}

constexpr LineEditorRules TerminalRules{true};
constexpr LineEcho TerminalEcho{EchoShow, EchoErase, EchoEndLine};
constexpr LineEcho SilentEcho{NoShow, NoErase, NoEndLine};

// Reads one key; raw mode is on around it when there is a terminal.
Key ReadOneKey() {
  Key key = ReadKeyFrom(Keys);
  if (HaveTerminal && IsControlKey(key, KeyBreak)) ActOnBreak();
  return key;
}

void Start() {
  HaveTerminal = OpenTerminal();
  OutputFd = HaveTerminal ? TerminalFd() : STDERR_FILENO;
  StartKeySource(Keys, HaveTerminal ? TerminalFd() : STDIN_FILENO);
  if (HaveTerminal) Keys.BeforeWait = BeforeKeyWait;
  AddExitStep(RestoreTerminal);
  AddSignalCleanup(RestoreTerminal);
  SetBreakAction(ShowBreak);
}

void Write(const char* text, size_t length) {
  CheckBreak();
  WriteText(text, length);
  NoteCurrentLine(text, length);
}

size_t ReadLine(char* line) {
  CheckBreak();
  if (HaveTerminal) EnterRawMode();
  StartLine(Editor);
  EditingLine = true;
  const LineEcho& echo = HaveTerminal ? TerminalEcho : SilentEcho;
  while (!EditLine(Editor, ReadOneKey(), TerminalRules, echo)) {
  }
  EditingLine = false;
  CurrentLineLength = 0;  // Enter moved the echo to a new line
  if (HaveTerminal) LeaveRawMode();
  memcpy(line, Editor.Bytes, Editor.Length);
  return Editor.Length;
}

int ReadKey() {
  CheckBreak();
  if (HaveTerminal) EnterRawMode();
  Key key = ReadOneKey();
  if (HaveTerminal) LeaveRawMode();
  return KeyCode(key);
}

}  // namespace

const ConsoleOps TerminalConsole = {Start, Write, ReadLine, ReadKey};
