// The state of one output file on POSIX, from its create to its commit or
// abandon, and the steps that the files of the output share (output_file.cpp
// decides the way of writing; temporary_name.cpp makes the temporary file;
// attribute_match.cpp gives it the file's extended attributes and flags;
// rewrite_in_place.cpp copies it into the file).  Nothing outside the room's
// output files includes this.
#pragma once

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

#include "platform/files.h"

constexpr size_t PathCapacity = PATH_MAX + 64;
constexpr size_t NameCapacity = NAME_MAX + 1;

// What became of the temporary file where it did not simply go: it holds
// the whole new content beside a file that a failure past the commit point
// left part-written, or it could not be removed.
enum class Leftover { None, Complete, NotRemoved };

struct PendingOutput {
  int Fd;              // the file as the first open gave it
  int Temporary;       // the temporary file, or -1
  int Folder;          // the folder of Entry (and of the temporary file), or -1
  bool FolderFlushed;  // Folder is open for reading, so it can be flushed
  bool Replacing;      // written to the temporary file, put in place at the commit
  bool InPlace;        // the temporary file's content is copied into Fd at the commit
  bool EntryKnown;     // Entry in Folder was the opened file when it was looked up
  bool Created;        // the first open made the file under Entry
  bool CutAtCommit;    // a direct write reserved its room: cut to its length at the commit
  uint64_t Length;     // a direct write's whole length where its caller gave it (0: not known)
  InterruptHook Hook;  // the caller's, asked when a wait of the output is interrupted (OpenedOutput::Hook)
  Leftover Left;
  // What the signal clean-up removes (for the run's output file): the
  // unfinished temporary file, and the empty file that the first open made
  // for a name that named nothing.  Once the file may be cut for a rewrite
  // in place the temporary file is complete and stays.
  volatile sig_atomic_t TemporaryPending;
  volatile sig_atomic_t CreatedPending;
  struct stat Opened;  // the file as first opened
  struct stat TemporaryInfo;
  char Entry[NameCapacity];
  char TemporaryName[NameCapacity];
  char FolderPath[PathCapacity];
  char LeftPath[PathCapacity + NameCapacity];  // the temporary file's path, for a Leftover
  char Block[4096];
};

// ENOSPC and EDQUOT are the full storage's own number.
int WriteErrorNumber(int error);

bool SameFile(const struct stat& a, const struct stat& b);

void CloseIfOpen(int& fd);

// Closes every descriptor of the output; the files stay as they are.
void CloseAll(PendingOutput& o);

// Removes the temporary file while its name is still the file this run
// made; a removal that fails leaves a Leftover::NotRemoved.
void RemoveTemporary(PendingOutput& o);

// Notes that the temporary file stays with the complete new content.
void KeepCompleteTemporary(PendingOutput& o);

// Takes away the temporary file and a file that the first open made, and
// closes everything: the state of a failure before the commit point.
void AbandonState(PendingOutput& o);

// Whether Entry in Folder is the opened file; what it is in found.
bool EntryIsOpenedFile(PendingOutput& o, struct stat& found);

// The complete, closed temporary file renamed over Entry, the ending signals
// held: the commit point.  0, or the rename's errno (nothing changed then).
int RenameOver(PendingOutput& o);

// After the rename: the descriptors closed, the folder flushed; the outcome.
int FinishRename(PendingOutput& o);

// The opened file rewritten from the complete, flushed temporary file (see
// rewrite_in_place.cpp); the outcome.  Everything is closed afterwards.
int RewriteInPlace(PendingOutput& o);

// Flushes Folder (where it could be opened for reading); the outcome.
int FlushFolder(PendingOutput& o);
