// The end-to-end harness: runs the real console program in a fresh temporary
// folder, in a new session whose controlling terminal is a pseudo-terminal
// (or, on request, in a session without any terminal), follows a script of
// steps on that terminal, and gathers everything the run left behind: the
// console bytes, standard output and standard error (each kept apart), how
// the process ended, the terminal's modes before and after, every file in
// the folder afterwards, and how many bytes the program read in all.
//
// A run can also have FIFOs in its folder, fed by the harness while the
// program runs, standard input or output closed, and an ordinary user in
// place of root.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// A file, folder, symbolic link or FIFO laid into the run folder before the run.
enum class EntryKind { Regular, Folder, Link, Fifo };

struct RunEntry {
  EntryKind Kind;
  std::string Path;   // relative to the run folder, "/" between folders
  std::string Bytes;  // a regular file's content, or a link's target
  unsigned Mode;      // permission bits of a regular file, folder or FIFO
  long long Filler = 0;  // a regular file: this many bytes of trailing text after Bytes
};

RunEntry RegularFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
RunEntry Folder(const std::string& path, unsigned mode = 0755);
RunEntry SymbolicLink(const std::string& path, const std::string& target);
RunEntry Fifo(const std::string& path, unsigned mode = 0644);
// A regular file of bytes and then filler bytes of trailing text (FillerText over and over).
RunEntry LargeFile(const std::string& path, const std::string& bytes, long long filler);

// The trailing text of large files and feeds: a 64 kB block of lines that
// hold numbers and words.
const std::string& FillerText();

// Files larger than this are listed by their size (RunResult::LargeFiles)
// and their content is not kept.
constexpr long long LargeFileBytes = 16 << 20;

// One step of the script that is played on the terminal.
enum class StepKind {
  Expect,  // wait until Text appears on the console (raw bytes, after what earlier steps matched)
  Type,    // once the program reads the terminal in raw mode, send Text as typed keys
  Signal,  // once the program waits in a raw-mode read, send Signal to it
  Pause,   // wait Milliseconds (only where no text shows that the program is ready)
  AwaitRead,  // wait until the program sleeps in a read of the file Text (relative to the run folder)
  AwaitOpen,  // wait until the program sleeps in an open (a FIFO that has no writer yet)
  Kill,       // send Signal at once, whatever the program does
  Act,        // call Action with the run folder's full path
  AwaitStopped,  // wait until the program is stopped (job control)
  Trap,       // once it reads a key, trace it, type Text, and stop it at a system call (see TrapCall)
};

struct Step {
  StepKind Kind;
  std::string Text;
  int Signal;
  int Milliseconds;
  std::function<void(const std::string& runDir)> Action = nullptr;
  std::vector<long> Calls = {};  // Trap: the system call numbers that match
  std::string Subject = "";      // Trap: a part of the path (or the descriptor's file) they act on
  bool AtExit = true;            // Trap: stop when the call returns, else when it is entered
};

Step Expect(const std::string& text);
Step Type(const std::string& keys);
Step SendSignal(int signal);
Step Pause(int milliseconds);
Step AwaitRead(const std::string& path);
Step AwaitOpen();
Step Kill(int signal);
Step Act(std::function<void(const std::string& runDir)> action);
Step AwaitStopped();
// Waits until the program reads a key in raw mode, starts tracing it, types
// keys, and follows its system calls to the first of calls whose path (or
// whose descriptor's file) contains subject: there, with the program held,
// it calls action, sends signal (0: none), and lets the program go on.
// Where the system lets no process trace the program, the step fails with
// a Failure that begins with NoTracing.
Step TrapCall(const std::string& keys, std::vector<long> calls, const std::string& subject, bool atExit, int signal,
              std::function<void(const std::string& runDir)> action = nullptr);
extern const char NoTracing[];

// What the harness writes into a FIFO of the run folder while the program
// runs: it opens the FIFO while the program waits in its open for reading, with
// the smallest pipe buffer (one page), writes Bytes and then Filler bytes of
// trailing text, and closes it (or, with Hold, keeps it open and silent until
// the run has ended).  It stops writing when the program closes its end.
struct Feed {
  std::string Path;
  std::string Bytes;
  long long Filler = 0;
  bool Hold = false;
};

struct RunPlan {
  std::vector<std::string> Args;  // the parameters after the program's name
  std::vector<RunEntry> Files;
  std::vector<Step> Steps;
  bool WithTerminal = true;  // false: a new session with no controlling terminal
  bool HasStdin = false;     // standard input from Stdin, else from /dev/null
  std::string Stdin;
  std::string StdoutDevice;  // empty: standard output to a file kept apart; else this path
  bool StdoutPipe = false;   // standard output a pipe, read by the harness into Stdout
  long FileSizeLimit = -1;   // RLIMIT_FSIZE for the program (SIGXFSZ ignored), -1: none
  bool KeepFileSizeSignal = false;  // with FileSizeLimit: leave SIGXFSZ at its default action
  std::vector<int> Ignored;  // signals the program starts with ignored (nohup, trap '' SIG)
  int TimeoutMs = 30000;     // for the whole run, steps included
  bool CloseStdin = false;   // the program starts with standard input closed
  bool CloseStdout = false;  // ... with standard output closed (StdoutDevice is then unused)
  // Run as an ordinary user: when the tests run as root, the program runs as
  // user and group 65534, and the run folder with everything laid into it
  // belongs to that user, so that permission bits are in force.
  bool Unprivileged = false;
  std::vector<Feed> Feeds;
  // A folder of the run folder that is a file system of its own, of this many
  // bytes (a tmpfs, mounted in a mount namespace of the test process alone),
  // made before the entries are laid.  Where no file system can be mounted
  // (not root, a container), the run does not start and Failure begins with
  // NoSmallFileSystem.
  std::string SmallFolder;
  long SmallFolderBytes = 16384;
  long SmallFolderInodes = 0;  // its limit on files and folders, its own folder included; 0: the default
};

extern const char NoSmallFileSystem[];

// Mounts the file source over the file target, in the mount namespace of the
// test process alone (as a container's single-file volume is mounted); false
// (with failure) where nothing can be mounted.  The programs that the harness
// starts afterwards see it.
bool BindFile(const std::string& source, const std::string& target, std::string& failure);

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
  std::map<std::string, std::string> Files;  // every regular file afterwards, by relative path, but large ones
  std::map<std::string, unsigned> Modes;     // the permission bits of every regular file
  std::map<std::string, std::pair<unsigned, unsigned>> Owners;  // the owner and group of every regular file
  std::map<std::string, std::string> Links;  // every symbolic link afterwards, to its target
  std::map<std::string, long long> LargeFiles;  // every regular file above LargeFileBytes, with its size
  // Bytes that the program's reads returned, all descriptors together; -1
  // where the system does not show them for an ended program to this user.
  long long ReadChars = -1;
  std::map<std::string, long long> Fed;  // bytes each FIFO of RunPlan::Feeds took
};

// The program's full file name as the system reports it for the running
// program: its messages about file names begin with it.
const std::string& ProgramPath();
// The same for a run of an ordinary user (RunPlan::Unprivileged): when such a
// user cannot reach the built program, the harness runs a copy of it.
const std::string& UnprivilegedProgramPath();

RunResult RunBimixD(const RunPlan& plan);

// A line end -> "\n": CR LF, and also CR CR LF, which is what a CR LF written
// while the terminal's output processing is on (OPOST, ONLCR) reaches the
// other side as.  A lone CR stays.
std::string NormaliseLineEnds(const std::string& bytes);

// A readable account of a run for failure messages.
std::string Describe(const RunResult& result);

// An interactive shell (bash, with its job control and line editing) on a
// pseudo-terminal of its own, in a run folder laid out from files, with the
// console program's folder first on its PATH.  Keys are typed at once; the
// helpers wait for what the shell or the program shows and for the program
// (the terminal's foreground job) to read in raw mode.  The shell reports a
// job's change of state at once (set -b).
struct InteractiveShell {
  int Master = -1;
  pid_t Shell = -1;
  std::string Root, RunDir;
  std::string Console;
  size_t Cursor = 0;
  std::string Failure;  // the first wait that failed

  ~InteractiveShell();
};

// False (with Failure) when no shell could be started.
bool StartShell(InteractiveShell& shell, const std::vector<RunEntry>& files);
void TypeInShell(InteractiveShell& shell, const std::string& keys);
// True when the program runs through an emulator (BIMIX_E2E_RUNNER).
bool ProgramIsEmulated();
// Waits up to timeoutMs for text after what earlier waits matched.
bool ExpectInShell(InteractiveShell& shell, const std::string& text, int timeoutMs = 10000);
// Waits until the terminal's foreground job (not the shell) sleeps in a read
// with the terminal raw (or, without sleeping, only until the terminal is
// raw: the program sets raw mode only for a read); gives its process group,
// or -1.
pid_t AwaitJobReading(InteractiveShell& shell, bool sleeping = true, int timeoutMs = 10000);
TerminalModes ShellTerminalModes(const InteractiveShell& shell);
std::string ShellFile(const InteractiveShell& shell, const std::string& path);
// The name under which the shell finds the console program.
const char* ShellProgramName();
