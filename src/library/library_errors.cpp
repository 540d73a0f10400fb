// The library's error records (see library_errors.h), its version and the
// messages of its errors.
#include "library/library_errors.h"

#include <cstring>

#include "statsfile/element_scan.h"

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

void NameFile(bimix_error* error, const char* name) {
  if (error == nullptr || name == nullptr) return;
  const size_t length = strlen(name);
  // A name too long for the field is cut, which leaves the last byte for the closing null.
  const size_t kept = length < sizeof error->file - 1 ? length : sizeof error->file - 1;
  memcpy(error->file, name, kept);
  error->file[kept] = '\0';
}


namespace {

// The line and column of a byte offset: lines end at CR, and an LF directly
// after a CR belongs to that line end.
void PlaceOf(SampleInput& input, uint64_t offset, uint64_t& line, uint64_t& column) {
  line = 1;
  column = 1;
  for (uint64_t at = 0; at < offset; ++at) {
    const int byte = PeekByteOf(input);
    // An input that ends before the offset gives the place reached so far.
    if (byte < 0) return;
    TakeByteOf(input);
    if (byte == element_bytes::CR) {
      if (at + 1 < offset && PeekByteOf(input) == element_bytes::LF) {
        TakeByteOf(input);
        ++at;
      }
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace

int FailReading(bimix_error* error, const InputFault& fault, SampleInput& input,
                bool (*reopen)(SampleInput& input, void* context), void* context) {
  int kind = BIMIX_NOT_ENOUGH, number = 0;
  if (fault.Kind == InputFaultKind::ReadFailed) {
    kind = BIMIX_FILE;
    number = fault.SystemError;
  } else if (fault.Kind == InputFaultKind::Malformed) {
    kind = BIMIX_BAD_NUMBER;
    number = 106;
  } else if (fault.Kind == InputFaultKind::None) {
    kind = BIMIX_BAD_ARGUMENT;  // more elements than any number of variables has
  }
  // Without a record there is nowhere to put a place, so the second reading is skipped.
  if (error == nullptr) return kind;
  error->element = fault.Element;
  error->offset = fault.Offset;
  if (kind == BIMIX_BAD_NUMBER) {
    memcpy(error->token, fault.Token, fault.TokenLength);
    error->token[fault.TokenLength] = '\0';
  }
  // PlaceOf counts from 1, so a line of 0 in a cleared record means that no place was found: the
  // read itself failed, or the input could not be opened again.
  if (kind != BIMIX_FILE && reopen(input, context)) PlaceOf(input, fault.Offset, error->line, error->column);
  return Fail(error, kind, number);
}

extern "C" {

const char* bimix_version(void) { return BIMIX_VERSION_TEXT; }

// The texts are string literals: a caller may keep the pointer and must not free it.
const char* bimix_message(int kind, int number) {
  switch (kind) {
    case BIMIX_OK: return "no error";
    case BIMIX_BAD_NUMBER: return "not a number (106)";
    case BIMIX_NOT_ENOUGH: return "not enough elements";
    case BIMIX_FILE:
      return number == 101 ? "the storage is full (101)" : "a file operation failed (the system's error number)";
    case BIMIX_ARITHMETIC:
      switch (number) {
        case 200: return "division by zero (200)";
        case 205: return "a value beyond the range of the six-byte real (205)";
        case 207: return "an invalid operation of the arithmetic (207)";
        case 215: return "a total sample size beyond 65535 (215)";
        default: return "a stop of the arithmetic";
      }
    case BIMIX_NO_SPREAD: return "a variable has no spread (its pooled variance is 0)";
    case BIMIX_BAD_SIZE: return "a sample size that is not a whole number of at least 1, or a total size of 1";
    case BIMIX_BAD_ARGUMENT: return "an argument out of range";
    case BIMIX_NO_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

}  // extern "C"
