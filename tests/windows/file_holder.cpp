// A second program for the end-to-end tests of BimixD.exe: it holds a file
// open, or serves a named pipe of one instance, while the test runs BimixD.
//
//   file_holder hold FILE         opens FILE for reading and writing, sharing
//                                 both (not its deletion)
//   file_holder give PIPE FILE    serves PIPE, writes FILE's bytes to the
//                                 one client and closes
//   file_holder take PIPE FILE    serves PIPE, writes what the one client
//                                 sends to FILE
//   file_holder stall PIPE        serves PIPE with the smallest buffers and
//                                 never reads what the one client sends
//
// It writes "ready" and a line end to standard output once the file is held
// or the pipe made, and ends (closing everything) when standard input ends
// or the client is served.  Exit code 0, or 1 with the failed call's code on
// standard error.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int Failed(const char* what) {
  fprintf(stderr, "%s failed: %lu\n", what, static_cast<unsigned long>(GetLastError()));
  return 1;
}

void Ready() {
  fputs("ready\n", stdout);
  fflush(stdout);
}

void WaitForTheEndOfInput() {
  char bytes[64];
  DWORD n = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, sizeof bytes, &n, nullptr) && n > 0) {
  }
}

bool Wide(const char* text, wchar_t* out, int capacity) {
  return MultiByteToWideChar(CP_UTF8, 0, text, -1, out, capacity) > 0;
}

int Serve(bool giving, const wchar_t* pipe, const wchar_t* file) {
  HANDLE server = CreateNamedPipeW(pipe, giving ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) return Failed("CreateNamedPipeW");
  Ready();
  if (!ConnectNamedPipe(server, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return Failed("ConnectNamedPipe");
  HANDLE h = CreateFileW(file, giving ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         giving ? OPEN_EXISTING : CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed("CreateFileW");
  HANDLE from = giving ? h : server, to = giving ? server : h;
  static char block[4096];
  for (;;) {
    DWORD n = 0, put = 0;
    if (!ReadFile(from, block, sizeof block, &n, nullptr) || n == 0) break;  // the end, or the client is gone
    if (!WriteFile(to, block, n, &put, nullptr) || put != n) return Failed("WriteFile");
  }
  if (giving) FlushFileBuffers(server);
  CloseHandle(h);
  DisconnectNamedPipe(server);
  CloseHandle(server);
  return 0;
}

}  // namespace

// A server that takes the client's connection and then reads nothing, until
// standard input ends: the client's writes wait once the buffer is full.
int Stall(const wchar_t* pipe) {
  HANDLE server = CreateNamedPipeW(pipe, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 1, 1, 0,
                                   nullptr);
  if (server == INVALID_HANDLE_VALUE) return Failed("CreateNamedPipeW");
  Ready();
  WaitForTheEndOfInput();
  CloseHandle(server);
  return 0;
}

int main(int argc, char** argv) {
  static wchar_t first[32768], second[32768];
  if (argc == 3 && strcmp(argv[1], "hold") == 0 && Wide(argv[2], first, 32768)) {
    HANDLE h = CreateFileW(first, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed("CreateFileW");
    Ready();
    WaitForTheEndOfInput();
    CloseHandle(h);
    return 0;
  }
  if (argc == 4 && (strcmp(argv[1], "give") == 0 || strcmp(argv[1], "take") == 0) && Wide(argv[2], first, 32768) &&
      Wide(argv[3], second, 32768))
    return Serve(argv[1][0] == 'g', first, second);
  if (argc == 3 && strcmp(argv[1], "stall") == 0 && Wide(argv[2], first, 32768)) return Stall(first);
  fputs("usage: file_holder hold FILE | give PIPE FILE | take PIPE FILE | stall PIPE\n", stderr);
  return 2;
}
