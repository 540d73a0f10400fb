// The files of the system, as the program uses them: open an existing file
// for reading, create the run's output file (replacing an existing one only
// once the new one is complete), read and write bytes in sequence, close.
//
// Every operation gives back an outcome: 0 for success, FileInterrupted when
// a break arrived while it waited (a FIFO, a pipe; for an open of an input,
// a read or a write, any signal that interrupted it on POSIX: its caller
// makes it again unless it asks to stop), or else the number that
// the run-time stop report shows for the failure: the system's own error
// number (POSIX errno; on Windows the GetLastError code, mapped into 1..255
// by the table of the Windows room), and DiskFull when the storage took
// fewer bytes than it was handed.
//
// Names are the program's bytes (UTF-8 where the system's names are text);
// the empty name is for the layers above to turn into a standard stream.
//
// The run's output file, in the order of its life: CreateOutput, then the
// writes, then CommitOutput.  The name is opened once, as a plain create
// opens it, so the system alone decides whether it may be written.  Where a
// plain file would be replaced (or a name that named nothing is made), the
// new content goes to a temporary file in the folder of the file opened,
// which takes the file's place only at the commit, once every write, its
// flush and its close succeeded; where that would change the file in a way
// a plain create does not, the complete temporary file is copied into the
// file at the commit instead (a rewrite in place).  Anything else (a device,
// a pipe) is written directly, as a plain create of that name would write
// it, and the commit point is then its first byte (BeginDirectOutput, which
// only then cuts an earlier file to length zero).  Before the commit point a
// failure, a break (AbandonOutput), and every way the process can be ended
// from outside (for the run's output file; see PendingOutput) leave an
// existing file as it was and no temporary file.  What each system keeps of
// the replaced file is said in its room and in the README.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file; its value is the room's own (a descriptor, a handle).
struct SystemFile {
  intptr_t Value;
};

constexpr intptr_t NoFileValue = -1;

constexpr int FileInterrupted = -1;
constexpr int DiskFull = 101;

// The standard streams.  A stream that the process was started without is
// "closed": it is held by the null device where the system reuses numbers,
// so no file of the run takes its place, and using it fails with
// ClosedStreamError.
enum class StandardStream { Input = 0, Output = 1, Error = 2 };
SystemFile StandardFile(StandardStream stream);
bool StandardStreamClosed(StandardStream stream);
extern const int ClosedStreamError;

// The state of one output file from its create to its commit or abandon,
// the room's own.  The run's output file keeps it in the room, where the
// clean-up at the end of the process (a signal, the console's close) finds
// it.  A caller that writes files beside the run's, or from several threads
// at once, makes a state of its own for each file it has open (NewPendingOutput,
// null when there is no memory for it): nothing removes what such a file
// leaves when the process is ended from outside.
struct PendingOutput;
PendingOutput* NewPendingOutput();
void FreePendingOutput(PendingOutput* state);

// What a caller may be asked while a file operation waits and between the
// blocks of a long read (or before the commit point of a write): true ends
// the work with a break.  Without a hook (Ask null) an interrupted wait is
// simply taken up again and nothing is asked between blocks.
struct InterruptHook {
  bool (*Ask)(void* context) = nullptr;
  void* Context = nullptr;

  bool Interrupted() const { return Ask != nullptr && Ask(Context); }
};

// An output file as the room opened it.
struct OpenedOutput {
  SystemFile File;
  bool Replacing;  // written to a temporary file, put in place by CommitOutput
  PendingOutput* State = nullptr;  // set before CreateOutput; null: the run's output file
  // The whole length of the content, where the caller knows it before the
  // first byte (0: not known): a direct write then makes sure of its room
  // before the file changes (BeginDirectOutput).
  uint64_t Length = 0;
  // Asked, where it is given before CreateOutput, when a signal interrupts
  // a wait of the output (its open, for a FIFO that nobody reads yet; a
  // rewrite in place waiting for another writer's turn): true ends the
  // create or the commit with FileInterrupted, before the commit point.  A
  // break ends those waits in any case.
  InterruptHook Hook = {};
};

// A temporary file that an output left where it should have gone, for the
// caller to tell the user (its path as the user would name it; null when
// there is none): Complete, it holds the whole new content beside a file
// that a failure past the commit point left part-written; otherwise a
// removal failed (a folder that lets files be made but not removed).  Valid
// until the output's state is used again.
struct OutputLeftover {
  const char* Path;
  bool Complete;
};
OutputLeftover LeftoverOf(const OpenedOutput& output);

// The file operations behind one table, handed to every reader and writer
// that uses them (as a connection is handed its file system), so that a test
// can make "the third write fails" a one-line change in a table of its own.
struct FileOperations {
  // true when name can be opened for reading and is not a folder; never
  // waits, changes nothing, leaves nothing open.
  bool (*CanOpenForReading)(const char* name);
  // Opens an existing file for reading only.
  int (*OpenInput)(const char* name, SystemFile& file);
  // Reads up to size bytes; got is 0 at the end of the file.
  int (*Read)(SystemFile file, void* buffer, size_t size, size_t& got);
  // Writes up to size bytes; put may be less than size (0: the storage took
  // nothing).
  int (*Write)(SystemFile file, const void* bytes, size_t size, size_t& put);
  int (*Close)(SystemFile file);
  // Opens the run's output file for name (see above).
  int (*CreateOutput)(const char* name, OpenedOutput& output);
  // The commit point of a direct output, before its first byte is written.
  int (*BeginDirectOutput)(OpenedOutput& output);
  // After the last byte: closes the file and puts a replacing output in
  // place.  A failure (or FileInterrupted, a break before the commit point)
  // leaves what its point of the commit says: before it, the earlier file
  // and no temporary file; after it, the temporary file with the complete
  // new content, for the user to recover.
  int (*CommitOutput)(OpenedOutput& output);
  // Closes the output file after a failure: before the commit point the
  // name keeps what it held and no temporary file stays; after it (a direct
  // write) the file stays as the writes left it.
  void (*AbandonOutput)(OpenedOutput& output);
};

// The system's own operations.
extern const FileOperations SystemFileOperations;
