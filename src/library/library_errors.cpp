// The library's error records (see library_errors.h).
#include "library/library_errors.h"

#include <cstring>

#include "platform/files.h"

namespace {

void CopyCut(char* to, size_t capacity, const char* text) {
  const size_t length = strlen(text);
  const size_t kept = length < capacity - 1 ? length : capacity - 1;
  memcpy(to, text, kept);
  to[kept] = '\0';
}

}  // namespace

// Fills the caller's error record and turns kinds and numbers into fixed texts. An entry point
// clears the record with NoError first; NameFile, Fail and FailReading then write single fields
// over the zeros, so a field that nobody sets reads as 0. Each of them accepts a null record, and
// the kind is returned whether or not it could be recorded.
int NoError(bimix_error* error) {
  if (error != nullptr) memset(error, 0, sizeof *error);
  return BIMIX_OK;
}

// Touches kind and number alone, so an element, variable or file name recorded before the call
// survives it.
int Fail(bimix_error* error, int kind, int number) {
  if (error != nullptr) {
    error->kind = kind;
    error->number = number;
  }
  return kind;
}

void Detail(bimix_error* error, const char* text) {
  if (error != nullptr) CopyCut(error->detail, sizeof error->detail, text);
}

int Refuse(bimix_error* error, const std::string& detail) {
  Detail(error, detail.c_str());
  return Fail(error, BIMIX_BAD_ARGUMENT, 0);
}

int FailMismatch(bimix_error* error, int variables, int expected) {
  if (error != nullptr) {
    error->variables = variables;
    error->expected = expected;
  }
  return Fail(error, BIMIX_MISMATCH, 0);
}

int FailFile(bimix_error* error, int operation, int outcome) {
  if (error != nullptr) error->operation = operation;
  if (outcome == FileInterrupted) return Fail(error, BIMIX_INTERRUPTED, 0);
  return Fail(error, BIMIX_FILE, outcome);
}

void NameFile(bimix_error* error, const char* name) {
  if (error != nullptr && name != nullptr) CopyCut(error->file, sizeof error->file, name);
}

void NameLeftover(bimix_error* error, int leftover, const char* path) {
  if (error == nullptr) return;
  error->leftover = path != nullptr ? leftover : BIMIX_LEFTOVER_NONE;
  CopyCut(error->leftover_path, sizeof error->leftover_path, path != nullptr ? path : "");
}

void NameToken(bimix_error* error, const std::string& token) {
  if (error == nullptr) return;
  const size_t kept = token.size() < BIMIX_MAX_TOKEN ? token.size() : BIMIX_MAX_TOKEN;
  memcpy(error->token, token.data(), kept);
  error->token[kept] = '\0';
}

int InternalFault(bimix_error* error, const char* what) {
  Detail(error, what);
  return Fail(error, BIMIX_INTERNAL, 0);
}
