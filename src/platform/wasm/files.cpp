// The files of the WebAssembly room (see files.h): every operation is the
// host's (host_calls.h).  The host numbers its failures as the stop report
// shows them, so an outcome passes through unchanged.  The standard streams
// are the host's handles 0, 1 and 2, and are never closed.
#include "platform/files.h"

#include <cstring>
#include <new>

#include "platform/wasm/host_calls.h"

namespace {

int Outcome(int result) { return result < 0 ? -result : 0; }

bool CanOpenForReading(const char* name) { return bimix_host_can_open(name, strlen(name)) != 0; }

int OpenInput(const char* name, SystemFile& file) {
  const int handle = bimix_host_open_input(name, strlen(name));
  if (handle < 0) return -handle;
  file = SystemFile{handle};
  return 0;
}

int Read(SystemFile file, void* buffer, size_t size, size_t& got) {
  const int result = bimix_host_read(int(file.Value), static_cast<uint8_t*>(buffer), size);
  got = result < 0 ? 0 : size_t(result);
  return Outcome(result);
}

int Write(SystemFile file, const void* bytes, size_t size, size_t& put) {
  const int result = bimix_host_write(int(file.Value), static_cast<const uint8_t*>(bytes), size);
  put = result < 0 ? 0 : size_t(result);
  return Outcome(result);
}

int Close(SystemFile file) { return Outcome(bimix_host_close(int(file.Value))); }

int CreateOutput(const char* name, OpenedOutput& output) {
  int replacing = 0;
  const int handle = bimix_host_create_output(name, strlen(name), &replacing);
  if (handle < 0) return -handle;
  output.File = SystemFile{handle};
  output.Replacing = replacing != 0;
  return 0;
}

int BeginDirectOutput(OpenedOutput& output) {
  return Outcome(bimix_host_begin_direct_output(int(output.File.Value)));
}

int CommitOutput(OpenedOutput& output) { return Outcome(bimix_host_commit_output(int(output.File.Value))); }

void AbandonOutput(OpenedOutput& output) { bimix_host_abandon_output(int(output.File.Value)); }

}  // namespace

// The host keeps each output's state itself, under its handle: a caller's own
// state (a write of the library's) holds nothing.
struct PendingOutput {};

PendingOutput* NewPendingOutput() { return new (std::nothrow) PendingOutput(); }

void FreePendingOutput(PendingOutput* state) { delete state; }

const FileOperations SystemFileOperations = {CanOpenForReading, OpenInput,         Read,         Write,        Close,
                                             CreateOutput,      BeginDirectOutput, CommitOutput, AbandonOutput};

// The host keeps or removes its own temporary files and says nothing of them.
OutputLeftover LeftoverOf(const OpenedOutput&) { return OutputLeftover{nullptr, false}; }

// EBADF, as the host's file systems number it.
const int ClosedStreamError = 9;

SystemFile StandardFile(StandardStream stream) { return SystemFile{intptr_t(stream)}; }

bool StandardStreamClosed(StandardStream) { return false; }
