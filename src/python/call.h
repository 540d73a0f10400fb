// One call of the library made from Python: the hooks it is given (Python's
// signal handlers asked whenever the library asks whether to stop, with the
// interpreter's lock taken back for it; the notes of findings collected in
// a list) and how its outcome reaches Python (the exception a signal handler
// raised, or the library's error record as LibraryError).
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "bimix.h"

class LibraryCall {
 public:
  // notes: a list the findings are appended to, or None.
  explicit LibraryCall(pybind11::object notes);
  ~LibraryCall();
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;

  const bimix_hooks* Hooks() const { return &CallHooks; }

  // After the call, with the lock held: raises what a handler raised during
  // it, else the library's error when kind is not BIMIX_OK.
  void Finish(int kind, const bimix_error& error);

 private:
  static int Interrupted(void* context) noexcept;
  static void Note(void* context, const bimix_finding* finding) noexcept;
  // Keeps the exception now set, the first one only.
  void KeepRaised();

  bimix_hooks CallHooks;
  pybind11::object Notes;
  PyObject* RaisedType = nullptr;
  PyObject* RaisedValue = nullptr;
  PyObject* RaisedTrace = nullptr;
};

// The library's line that names a temporary file a write left behind, or
// "" where it left none.
std::string LeftoverText(const bimix_error& error);

// Raises LibraryError with the error's record as a dict.
[[noreturn]] void RaiseLibraryError(int kind, const bimix_error& error);

// UTF-8 text as a str, any byte that is not UTF-8 as a backslash escape.
pybind11::str Text(const char* text, size_t length);

// A file name as the library takes it: bytes (os.fsencode's), without NUL.
std::string NameBytes(const pybind11::bytes& name);
