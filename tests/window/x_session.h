// What the end-to-end tests of the windowed program need of an X desktop: a
// private X server (Xvfb on a display number of its own choosing), the real
// program started in a folder, xdotool to find windows and to type, the
// close command of a window manager, screenshots, and a look at which cells
// of the window hold ink.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A private X server for one test; DISPLAY names it while it runs.
struct XServer {
  pid_t Pid = -1;
  std::string Display;
  std::string LogPath = "/dev/null";  // where its own messages go
};

// Starts Xvfb with -displayfd; false (with a reason) when it fails.
bool StartXServer(XServer& server, std::string& reason);
void StopXServer(XServer& server);

// The output and exit code of a tool, killed after timeoutSeconds (-1 then).
struct ToolResult {
  int Exit;
  std::string Output;
};
ToolResult RunTool(const std::vector<std::string>& argv, double timeoutSeconds = 10);

// A started program: standard output and standard error go to files of the
// folder it runs in.
struct Program {
  pid_t Pid = -1;
  std::string Folder;
};
Program StartProgram(const std::string& path, const std::vector<std::string>& parameters,
                     const std::string& folder);

// The exit code once the program ended within timeoutSeconds, else -1 (and
// the program still runs).
int WaitForExit(Program& program, double timeoutSeconds);
bool IsRunning(Program& program);
// Ends a program that outlived its test.
void KillProgram(Program& program);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The visible windows whose title matches the regular expression (xdotool's),
// waiting up to timeoutSeconds for at least `count` of them.
std::vector<std::string> FindWindows(const std::string& titlePattern, double timeoutSeconds, size_t count = 1);
// The pattern that matches exactly this title.
std::string ExactTitle(const std::string& title);

std::string WindowTitle(const std::string& window);
void FocusWindow(const std::string& window);
void TypeText(const std::string& text);
// Gives a free key of the keyboard the keysym (e.g. "adiaeresis"), so that
// typing its character needs no change of the keyboard map while a program
// reads keys.
bool AddKeysym(const std::string& name);
void PressKeys(const std::string& keys);  // xdotool key names, e.g. "ctrl+c Return"

// The window manager's close command, sent with the project's own helper.
void SendCloseCommand(const std::string& helper, const std::string& window);

// A visible top-level window whose icon name begins with prefix (the stop
// report's box), waiting up to timeoutSeconds; the window and its icon name.
struct IconNamedWindow {
  std::string Window;
  std::string IconName;
};
IconNamedWindow FindWindowByIconName(const std::string& prefix, double timeoutSeconds);

// Saves a picture of one window as PNG.
bool SaveScreenshot(const std::string& window, const std::string& path);

// The cells of a window: their size in pixels and how many are looked at.
struct CellGrid {
  int Width, Height;
  int Columns, Lines;
};

// The size of a window in pixels (0, 0 when there is none).
struct PixelSize {
  int Width, Height;
};
PixelSize WindowSize(const std::string& window);
void ResizeWindow(const std::string& window, int width, int height);

// Where the ink lies on each line of cells: the first and last column whose
// cell holds dark pixels, or -1, -1 for a blank line.
struct InkSpan {
  int First, Last;
  bool operator==(const InkSpan&) const = default;
};
std::vector<InkSpan> ReadInk(const std::string& window, const CellGrid& cells);
