// How the library fills its callers' error records: one place for each kind
// of failure, so that every entry point reports a failure the same way, and
// the guard that every entry point runs its work in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "bimix.h"

// Clears the record (when there is one) and gives BIMIX_OK.
int NoError(bimix_error* error);

// Records kind and number; gives kind.
int Fail(bimix_error* error, int kind, int number);

// A BIMIX_BAD_ARGUMENT with what was wrong ("n is 501, not 0 to 500").
int Refuse(bimix_error* error, const std::string& detail);

// A BIMIX_MISMATCH: a sample of `variables` where `expected` were asked for.
int FailMismatch(bimix_error* error, int variables, int expected);

// A BIMIX_FILE: the operation and the system's outcome (for FileInterrupted,
// a BIMIX_INTERRUPTED).
int FailFile(bimix_error* error, int operation, int outcome);

// Records the detail of a BIMIX_INTERNAL or BIMIX_BAD_ARGUMENT, cut to fit.
void Detail(bimix_error* error, const char* text);

// Records the name of the file or sample the failure is about, cut to fit
// (null: none).
void NameFile(bimix_error* error, const char* name);

// Records a temporary file that a write left behind: a bimix_leftover and
// its path, cut to fit (null: none).
void NameLeftover(bimix_error* error, int leftover, const char* path);

// Records the token of the failure, cut to BIMIX_MAX_TOKEN bytes.
void NameToken(bimix_error* error, const std::string& token);

// The name that messages give a path: "-" for standard input ("").
inline const char* PathName(const char* path) { return path[0] == '\0' ? "-" : path; }

// Runs an entry point's work, which gives a kind; any exception comes back
// as BIMIX_NO_MEMORY (std::bad_alloc) or BIMIX_INTERNAL with its text.
int InternalFault(bimix_error* error, const char* what);
template <class Work>
int Guard(bimix_error* error, Work work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return Fail(error, BIMIX_NO_MEMORY, 0);
  } catch (const std::exception& fault) {
    return InternalFault(error, fault.what());
  } catch (...) {
    return InternalFault(error, "an exception that is not a std::exception");
  }
}

// The same for an entry point that gives a pointer: null on failure.
template <class Work>
auto GuardPointer(bimix_error* error, Work work) noexcept -> decltype(work()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    Fail(error, BIMIX_NO_MEMORY, 0);
  } catch (const std::exception& fault) {
    InternalFault(error, fault.what());
  } catch (...) {
    InternalFault(error, "an exception that is not a std::exception");
  }
  return nullptr;
}
