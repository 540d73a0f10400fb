// The end-to-end harness: runs the real console program in a fresh temporary
// folder, in a new session whose controlling terminal is a pseudo-terminal
// (or, on request, in a session without any terminal), follows a script of
// steps on that terminal, and gathers everything the run left behind: the
// console bytes, standard output and standard error (each kept apart), how
// the process ended, the terminal's modes before and after, and every file
// in the folder afterwards.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

// A file, folder or symbolic link laid into the run folder before the run.
enum class EntryKind { Regular, Folder, Link };

struct RunEntry {
  EntryKind Kind;
  std::string Path;   // relative to the run folder, "/" between folders
  std::string Bytes;  // a regular file's content, or a link's target
  unsigned Mode;      // permission bits of a regular file or folder
};

RunEntry RegularFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
RunEntry Folder(const std::string& path, unsigned mode = 0755);
RunEntry SymbolicLink(const std::string& path, const std::string& target);

// One step of the script that is played on the terminal.
enum class StepKind {
  Expect,  // wait until Text appears on the console (raw bytes, after what earlier steps matched)
  Type,    // once the program reads the terminal in raw mode, send Text as typed keys
  Signal,  // once the program waits in a raw-mode read, send Signal to it
  Pause,   // wait Milliseconds (only where no text shows that the program is ready)
};

struct Step {
  StepKind Kind;
  std::string Text;
  int Signal;
  int Milliseconds;
};

Step Expect(const std::string& text);
Step Type(const std::string& keys);
Step SendSignal(int signal);
Step Pause(int milliseconds);

struct RunPlan {
  std::vector<std::string> Args;  // the parameters after the program's name
  std::vector<RunEntry> Files;
  std::vector<Step> Steps;
  bool WithTerminal = true;  // false: a new session with no controlling terminal
  bool HasStdin = false;     // standard input from Stdin, else from /dev/null
  std::string Stdin;
  std::string StdoutDevice;  // empty: standard output to a file kept apart; else this path
  long FileSizeLimit = -1;   // RLIMIT_FSIZE for the program (SIGXFSZ ignored), -1: none
  int TimeoutMs = 30000;     // for the whole run, steps included
};

// The terminal's mode flags, read from the terminal side of the pair.
struct TerminalModes {
  tcflag_t Input = 0, Output = 0, Control = 0, Local = 0;
};

bool operator==(const TerminalModes& a, const TerminalModes& b);

struct RunResult {
  bool WithTerminal = true;
  std::string ConsoleRaw;  // bytes the terminal received (no terminal: standard error)
  std::string Console;     // the same with its line ends as LF
  std::string Stdout;      // empty when StdoutDevice was given
  std::string Stderr;      // with a terminal: what went to standard error
  bool Exited = false;
  int ExitCode = -1;
  int Signal = 0;  // the signal that ended the process, 0 when it exited
  bool TimedOut = false;
  std::string Failure;  // why a step could not be played, empty when all were
  TerminalModes Before, After;
  std::map<std::string, std::string> Files;  // every regular file afterwards, by relative path
  std::map<std::string, unsigned> Modes;     // their permission bits
  std::map<std::string, std::string> Links;  // every symbolic link afterwards, to its target
};

// The program's full file name as the system reports it for the running
// program: its messages about file names begin with it.
const std::string& ProgramPath();

RunResult RunBimixD(const RunPlan& plan);

// A line end -> "\n": CR LF, and also CR CR LF, which is what a CR LF written
// while the terminal's output processing is on (OPOST, ONLCR) reaches the
// other side as.  A lone CR stays.
std::string NormaliseLineEnds(const std::string& bytes);

// A readable account of a run for failure messages.
std::string Describe(const RunResult& result);
