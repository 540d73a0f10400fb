// The X desktop of the end-to-end tests (see x_session.h).
#include "window/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Runs only in a forked child and never returns. The argument pointers borrow from argv, which
// outlives the call because execvp replaces the whole process. When execvp fails, _exit leaves
// with 127, as a shell does for a missing command, without running the exit handlers or flushing
// the stdio buffers copied from the test process.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits for a child; the exit code, 128 + signal, or -1 after the timeout.
int WaitForChild(pid_t pid, double timeoutSeconds) {
  const auto start = Clock::now();
  for (;;) {
    int status;
    pid_t done = waitpid(pid, &status, WNOHANG);
    // A program that returned 3 gives 3; one killed by SIGKILL, signal 9, gives 137. The child is
    // reaped here, so its code can be fetched only once.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The timeout is tested after the look at the child, so even a timeout of 0 notices a child
    // that has already ended.
    if (SecondsSince(start) > timeoutSeconds) return -1;
    Pause(0.02);
  }
}

// A window may vanish while it is looked at (its program ended): the request
// then fails, which the looks below take as "nothing there".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The connection is opened at the first call, to whatever DISPLAY names then, and kept for the
// rest of the process, so the server must be up before that call. A failed open is tried again at
// the next one.
Display* OpenTestDisplay() {
  static Display* display = nullptr;
  if (display == nullptr) {
    // Xlib's default handler ends the process on a failed request, so it is replaced before any
    // request is made.
    XSetErrorHandler(IgnoreXError);
    display = XOpenDisplay(nullptr);
  }
  return display;
}

// One attempt: Xvfb picks a free display number and reports it on a pipe.
// It keeps running as it is when its last client leaves (-noreset): a server
// that resets refuses the connections that arrive meanwhile.
bool LaunchXvfb(XServer& server, std::string& reason) {
  int fds[2];
  if (pipe(fds) != 0) {
    reason = "pipe failed";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    int log = open(server.LogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    // Without a log file the server's messages go to /dev/null.
    dup2(log >= 0 ? log : null, STDERR_FILENO);
    // The write end of the pipe stays open across exec, and its number is passed as text for the
    // server to write to.
    Exec({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
  }
  // With the parent's copy closed, a server that dies early shows up as the end of the pipe
  // instead of costing the full 20 seconds.
  close(fds[1]);
  std::string number;
  const auto start = Clock::now();
  while (SecondsSince(start) < 20) {
    pollfd p{fds[0], POLLIN, 0};
    // The short poll returns every 100 ms so that the deadline is checked again while nothing
    // arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  // Kept even when no number came, so that StopXServer can still end and reap this process.
  server.Pid = pid;
  if (number.empty()) {
    reason = "Xvfb did not report its display";
    return false;
  }
  server.Display = ":" + number;
  return true;
}

// A client can connect, before the server gives up.
bool ServerAnswers(XServer& server) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    int status;
    if (waitpid(server.Pid, &status, WNOHANG) == server.Pid) {
      // The server has just been reaped; clearing the pid keeps StopXServer from signalling a
      // number the system may have given to another process.
      server.Pid = -1;
      return false;
    }
    Display* display = XOpenDisplay(server.Display.c_str());
    if (display != nullptr) {
      XCloseDisplay(display);
      return true;
    }
    Pause(0.1);
  }
  return false;
}

}  // namespace

bool StartXServer(XServer& server, std::string& reason) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (LaunchXvfb(server, reason) && ServerAnswers(server)) {
      // Set in the test process itself, from which the tools and the programs started later
      // inherit it.
      setenv("DISPLAY", server.Display.c_str(), 1);
      return true;
    }
    StopXServer(server);
    reason = "Xvfb on " + server.Display + " did not answer";
  }
  return false;
}

// May be called again after a stop, as the fixture's teardown does. Only the pid is cleared; the
// display name stays readable for messages.
void StopXServer(XServer& server) {
  if (server.Pid <= 0) return;
  kill(server.Pid, SIGTERM);
  if (WaitForChild(server.Pid, 5) < 0) {
    kill(server.Pid, SIGKILL);
    WaitForChild(server.Pid, 5);
  }
  server.Pid = -1;
}

// Captures standard output only; standard error stays that of the test. The code is -1 when the
// pipe fails or the time runs out, and then the output read so far is still returned.
ToolResult RunTool(const std::vector<std::string>& argv, double timeoutSeconds) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    Exec(argv);
  }
  close(fds[1]);
  // Reads must not block, or a silent tool would keep the loop from reaching its timeout. Emptying
  // the pipe on every round also keeps a tool with much output from stalling on a full pipe.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  std::string output;
  const auto start = Clock::now();
  int code = -1;
  for (;;) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
    int status;
    // Output written between the last read and the exit is still in the pipe, hence the second
    // drain.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (SecondsSince(start) > timeoutSeconds) {
      kill(pid, SIGKILL);
      WaitForChild(pid, 5);
      break;
    }
    Pause(0.01);
  }
  close(fds[0]);
  return {code, output};
}

Program StartProgram(const std::string& path, const std::vector<std::string>& parameters,
                     const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    // Must come before the opens below, whose relative names put both output files into the run's
    // folder.
    if (chdir(folder.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    // Truncated at each start, so a later run in the same folder does not see the text of an
    // earlier one.
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), parameters.begin(), parameters.end());
    Exec(argv);
  }
  return Program{pid, folder};
}

// A result of -1 means either still running at the timeout or already collected by an earlier
// call.
int WaitForExit(Program& program, double timeoutSeconds) {
  if (program.Pid <= 0) return -1;
  int code = WaitForChild(program.Pid, timeoutSeconds);
  if (code >= 0) program.Pid = -1;
  return code;
}

// If the program has ended, this collects and drops its exit code, and a later WaitForExit gives
// -1.
bool IsRunning(Program& program) { return program.Pid > 0 && WaitForExit(program, 0) < 0; }

void KillProgram(Program& program) {
  if (program.Pid <= 0) return;
  kill(program.Pid, SIGKILL);
  WaitForChild(program.Pid, 5);
  program.Pid = -1;
}

// A file that cannot be opened reads as "", just like an empty one. Binary mode keeps CR LF as it
// is.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Looks at least once, even with a timeout of 0, and returns the last look, which may hold fewer
// windows than count.
std::vector<std::string> FindWindows(const std::string& titlePattern, double timeoutSeconds, size_t count) {
  const auto start = Clock::now();
  std::vector<std::string> windows;
  do {
    windows.clear();
    ToolResult found = RunTool({"xdotool", "search", "--onlyvisible", "--name", titlePattern}, 5);
    std::istringstream lines(found.Output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) windows.push_back(line);
    if (windows.size() >= count) break;
    Pause(0.05);
  } while (SecondsSince(start) < timeoutSeconds);
  return windows;
}

// xdotool takes the name as a regular expression. "(Inactive a.b)" becomes "^\(Inactive a\.b\)$",
// so the active title cannot match inside the inactive one.
std::string ExactTitle(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    if (strchr(".[]()*+?{}|^$\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

std::string WindowTitle(const std::string& window) {
  std::string name = RunTool({"xdotool", "getwindowname", window}).Output;
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

void FocusWindow(const std::string& window) { RunTool({"xdotool", "windowfocus", "--sync", window}); }

// Goes to whichever window has the focus, so FocusWindow comes first; the same holds for
// PressKeys.
void TypeText(const std::string& text) { RunTool({"xdotool", "type", "--delay", "20", text}); }

// Gives a key to a symbol the server's keyboard lacks, by taking over a keycode that has no
// symbols at all.
bool AddKeysym(const std::string& name) {
  Display* display = OpenTestDisplay();
  const KeySym symbol = XStringToKeysym(name.c_str());
  if (display == nullptr || symbol == NoSymbol) return false;
  int low, high, perCode;
  XDisplayKeycodes(display, &low, &high);
  KeySym* map = XGetKeyboardMapping(display, KeyCode(low), high - low + 1, &perCode);
  int free = -1;
  for (int code = high; code >= low && free < 0; --code) {
    bool empty = true;
    // The map is flat, perCode entries for each keycode from low on: with low 8 and perCode 7,
    // code 10 owns entries 14 to 20.
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) free = code;
  }
  XFree(map);
  if (free < 0) return false;
  // The same symbol without and with Shift.
  KeySym both[2] = {symbol, symbol};
  XChangeKeyboardMapping(display, free, 2, both, 1);
  // Waits until the server has handled the change, so that typing from another client finds it in
  // place.
  XSync(display, False);
  return true;
}

// Blanks separate the strokes: "ctrl+Home Home" is two, the first a chord.
void PressKeys(const std::string& keys) {
  std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
  std::istringstream names(keys);
  for (std::string name; names >> name;) argv.push_back(name);
  RunTool(argv);
}

void SendCloseCommand(const std::string& helper, const std::string& window) { RunTool({helper, window}); }

// Looks only at direct children of the root window that are viewable, and returns empty strings
// when none matches in time.
IconNamedWindow FindWindowByIconName(const std::string& prefix, double timeoutSeconds) {
  Display* display = OpenTestDisplay();
  if (display == nullptr) return {};
  const auto start = Clock::now();
  do {
    ::Window root, parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
          continue;
        char* name = nullptr;
        if (XGetIconName(display, children[i], &name) == 0 || name == nullptr) continue;
        std::string iconName = name;
        XFree(name);
        if (iconName.rfind(prefix, 0) == 0) {
          // Written in decimal; the strtoul calls below use base 0 and so read decimal and 0x
          // forms alike.
          std::string window = std::to_string(children[i]);
          XFree(children);
          return {window, iconName};
        }
      }
      if (children != nullptr) XFree(children);
    }
    Pause(0.05);
  } while (SecondsSince(start) < timeoutSeconds);
  return {};
}

bool SaveScreenshot(const std::string& window, const std::string& path) {
  const std::string command = "xwd -silent -id " + window + " | convert xwd:- png:'" + path + "'";
  // The shell's exit code is that of convert, the last command of the pipe.
  return RunTool({"sh", "-c", command}, 20).Exit == 0;
}

PixelSize WindowSize(const std::string& window) {
  Display* display = OpenTestDisplay();
  XWindowAttributes attributes;
  if (display == nullptr ||
      XGetWindowAttributes(display, ::Window(strtoul(window.c_str(), nullptr, 0)), &attributes) == 0)
    return {0, 0};
  return {attributes.width, attributes.height};
}

void ResizeWindow(const std::string& window, int width, int height) {
  RunTool({"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)});
}

std::vector<InkSpan> ReadInk(const std::string& window, const CellGrid& cells) {
  std::vector<InkSpan> spans(size_t(cells.Lines), InkSpan{-1, -1});
  Display* display = OpenTestDisplay();
  const PixelSize size = WindowSize(window);
  // XGetImage fails for an area reaching outside the window, so a window still too small, or gone,
  // counts as blank and the caller can look again.
  if (display == nullptr || size.Width < cells.Columns * cells.Width || size.Height < cells.Lines * cells.Height)
    return spans;
  XImage* image = XGetImage(display, ::Window(strtoul(window.c_str(), nullptr, 0)), 0, 0,
                            unsigned(cells.Columns * cells.Width), unsigned(cells.Lines * cells.Height), AllPlanes,
                            ZPixmap);
  if (image == nullptr) return spans;
  for (int line = 0; line < cells.Lines; ++line) {
    for (int column = 0; column < cells.Columns; ++column) {
      int dark = 0;
      for (int y = line * cells.Height; y < (line + 1) * cells.Height; ++y) {
        for (int x = column * cells.Width; x < (column + 1) * cells.Width; ++x) {
          unsigned long pixel = XGetPixel(image, x, y);
          // The mean of the three colour bytes of a 24-bit pixel: 0x404040 gives 64 and is dark,
          // 0xC0C0C0 gives 192 and is not.
          int level = int(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
          if (level < 96) ++dark;
        }
      }
      // A single dark pixel does not make a cell count as ink.
      if (dark < 2) continue;
      // First is set once while Last moves on: ink in columns 0, 3 and 5 gives 0..5, and the gaps
      // are not recorded.
      if (spans[size_t(line)].First < 0) spans[size_t(line)].First = column;
      spans[size_t(line)].Last = column;
    }
  }
  XDestroyImage(image);
  return spans;
}
