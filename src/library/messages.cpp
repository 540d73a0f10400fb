// The messages of the core (see texts.h): bimix_version, bimix_message,
// bimix_finding_text (a finding's line: the file, "warning: " for a
// warning, its text), bimix_leftover_text (a write's temporary file that
// stayed) and bimix_error_text, the one-line message of every error:
//
//   [LABEL: ][line L, column C (byte B): ][ELEMENT: ]WHAT
//
// LABEL names the file ('a.txt', standard input) or, for a sample without
// one, "sample K"; the place is the location rule's (locator.h); ELEMENT is
// "element K of T, MEANING" (just "element K" while n is inferred).
#include <cstring>
#include <string>

#include "bimix.h"
#include "library/texts.h"
#include "platform/error_text.h"
#include "platform/files.h"
#include "statsfile/layout.h"
#include "statsfile/leftover_notice.h"

namespace {

const char Hex[] = "0123456789ABCDEF";

void AppendHex(std::string& text, unsigned char c) {
  text += "\\x";
  text += Hex[c >> 4];
  text += Hex[c & 15];
}

std::string Number(uint64_t value) { return std::to_string(value); }

const char* OperationText(int operation) {
  switch (operation) {
    case BIMIX_OP_OPEN: return "cannot open";
    case BIMIX_OP_READ: return "cannot read";
    case BIMIX_OP_CLOSE: return "cannot close";
    case BIMIX_OP_CREATE: return "cannot create";
    case BIMIX_OP_WRITE: return "cannot write";
    default: return "a file operation failed";
  }
}

std::string SystemText(int number) {
  if (number == DiskFull) return "the storage is full (error 101)";
  char text[512];
  SystemErrorText(number, text, sizeof text);
  return std::string(text) + " (error " + std::to_string(number) + ")";
}

const char* ArithmeticText(int number) {
  switch (number) {
    case 200: return "division by zero";
    case 205: return "a value beyond the range of the six-byte real";
    case 207: return "an invalid operation of the arithmetic";
    case 215: return "a total sample size beyond 65535";
    default: return "a stop of the arithmetic";
  }
}

std::string Quoted(const char* token) { return "'" + TokenText(token, strlen(token)) + "'"; }

std::string EndingText(const bimix_error& error) {
  switch (error.ending) {
    case BIMIX_END_EMPTY_LINE: return "the empty line " + Number(error.line) + " ends the data";
    case BIMIX_END_CTRL_Z: return "the Ctrl-Z ends the data";
    default: return "the file ends";
  }
}

std::string CountText(const bimix_error& error) {
  const int most = error.expected;
  const std::string tail = " for a number of variables n from 0 to " + std::to_string(most) + ": give the number of variables";
  if (error.element > uint64_t(LayoutElementCount(most)))
    return "it holds more than " + Number(uint64_t(LayoutElementCount(most))) + " elements, (n + 1)^2" + tail;
  // No element at all: no number of variables would help.
  if (error.element == 0) return "it holds no elements: the file is empty, or its data end at its first line";
  return "its " + Number(error.element) + " elements are not (n + 1)^2" + tail;
}

// What went wrong, after the label, the place and the element.
std::string What(const bimix_error& error) {
  switch (error.kind) {
    case BIMIX_OK: return "no error";
    case BIMIX_BAD_NUMBER: return "not a number: " + Quoted(error.token);
    case BIMIX_NOT_ENOUGH:
      // Before the first element no number of variables would help.
      if (error.element == 1) return "not enough elements: " + EndingText(error) + " before its first element";
      return "not enough elements: " + EndingText(error) +
             (error.variables >= 0 ? " (is the number of variables right?)" : "");
    case BIMIX_FILE: return std::string(OperationText(error.operation)) + ": " + SystemText(error.number);
    case BIMIX_ARITHMETIC: return "runtime error " + std::to_string(error.number) + ": " + ArithmeticText(error.number);
    case BIMIX_NO_SPREAD:
      return "variable " + std::to_string(error.variable) +
             " has no spread (its pooled variance is 0): its correlations are undefined";
    case BIMIX_BAD_SIZE:
      if (error.number == BIMIX_SIZE_TOTAL_OF_ONE) return "the total size is 1: there is no sample standard deviation";
      if (error.number == BIMIX_SIZE_NO_ROWS) return "no rows to summarise";
      if (error.number == BIMIX_SIZE_TOO_MANY) return "more than 2^64 - 1 rows";
      if (error.number == BIMIX_SIZE_NO_WITHIN)
        return "every sample has the size 1: there is no pooled within-group standard deviation";
      return (error.token[0] != '\0' ? Quoted(error.token) : std::string("the size")) +
             (error.number == BIMIX_SIZE_TOO_LARGE ? " is too large (sizes below 10^19)"
                                                   : " is not a whole number of at least 1");
    case BIMIX_BAD_ARGUMENT: return std::string("bad argument: ") + error.detail;
    case BIMIX_NO_MEMORY: return "out of memory";
    case BIMIX_BAD_COUNT: return CountText(error);
    case BIMIX_INTERRUPTED:
      switch (error.operation) {
        case BIMIX_OP_OPEN: return "interrupted while it was opened";
        case BIMIX_OP_READ: return "interrupted while it was read";
        case BIMIX_OP_CREATE:
        case BIMIX_OP_WRITE: return "interrupted before it was complete; an earlier file is as it was";
        default: return "interrupted";
      }
    case BIMIX_MISMATCH:
      return std::to_string(error.variables) + " variables, where " + std::to_string(error.expected) +
             " were expected";
    case BIMIX_INTERNAL: return std::string("an internal error of the library: ") + error.detail;
    case BIMIX_BAD_VALUE:
    case BIMIX_BAD_TABLE:
    case BIMIX_BAD_STATE: return RawDataWhat(error);
    default: return "an error of an unknown kind " + std::to_string(error.kind);
  }
}

// Whether the error's element is one of a sample's values.
bool NamesElement(const bimix_error& error) {
  switch (error.kind) {
    case BIMIX_BAD_NUMBER:
    case BIMIX_NOT_ENOUGH:
    case BIMIX_ARITHMETIC:
    case BIMIX_BAD_SIZE: return error.element != 0;
    default: return false;
  }
}

// A name with its bytes below 32 and 127 as \xNN.
std::string ControlsShown(const char* name) {
  std::string text;
  for (const char* at = name; *at != '\0'; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c < 32 || c == 127) {
      AppendHex(text, c);
    } else {
      text += char(c);
    }
  }
  return text;
}

}  // namespace

std::string MessageFileName(const char* name) {
  if (name[0] == '\0') return "";
  if (strcmp(name, "-") == 0) return "standard input";
  return "'" + ControlsShown(name) + "'";
}

std::string TokenText(const char* token, size_t length) {
  std::string text;
  for (size_t k = 0; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(token[k]);
    if (c >= 127 || c < 32) {
      AppendHex(text, c);
    } else {
      text += char(c);
    }
  }
  return text;
}

std::string ErrorText(const bimix_error& error) {
  std::string text;
  auto part = [&](const std::string& piece) {
    if (piece.empty()) return;
    text += piece;
    text += ": ";
  };
  // The record's texts may be anything a caller put there: they are read
  // up to their ends at most.
  bimix_error e = error;
  e.file[sizeof e.file - 1] = '\0';
  e.token[sizeof e.token - 1] = '\0';
  e.detail[sizeof e.detail - 1] = '\0';
  // "-" is standard output where the error is a write's.
  const bool writing = e.operation == BIMIX_OP_CREATE || e.operation == BIMIX_OP_WRITE;
  part(strcmp(e.file, "-") == 0 && writing ? std::string("standard output")
       : e.file[0] != '\0'                 ? MessageFileName(e.file)
       : e.sample != 0                     ? "sample " + Number(e.sample)
                                           : std::string());
  if (e.line != 0)
    part("line " + Number(e.line) + ", column " + Number(e.column) + " (byte " + Number(e.offset) + ")");
  if (NamesElement(e)) part(ElementDescription(e.variables, e.element));
  part(RawDataPlace(e));
  return text + What(e);
}

namespace {

// The line about the temporary file a write left behind (the output's
// notice, statsfile/leftover_notice.h), or nothing.
std::string LeftoverText(const bimix_error& error) {
  if (error.leftover != BIMIX_LEFTOVER_COMPLETE && error.leftover != BIMIX_LEFTOVER_NOT_REMOVED) return "";
  // The record's texts are read up to their ends at most.
  const std::string path(error.leftover_path, strnlen(error.leftover_path, sizeof error.leftover_path - 1));
  const std::string file(error.file, strnlen(error.file, sizeof error.file - 1));
  if (path.empty()) return "";
  const std::string shownPath = ControlsShown(path.c_str()), name = MessageFileName(file.c_str());
  const OutputLeftover left{shownPath.c_str(), error.leftover == BIMIX_LEFTOVER_COMPLETE};
  std::string text(name.size() + shownPath.size() + 128, '\0');
  text.resize(LeftoverNotice(left, name.c_str(), text.data(), text.size()));
  return text;
}

}  // namespace

extern "C" {

const char* bimix_version(void) { return BIMIX_VERSION_TEXT; }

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
    case BIMIX_BAD_COUNT: return "the element count gives no number of variables";
    case BIMIX_INTERRUPTED: return "interrupted";
    case BIMIX_MISMATCH: return "samples of different numbers of variables";
    case BIMIX_INTERNAL: return "an internal error of the library";
    case BIMIX_BAD_VALUE: return "a value of raw data that is not a number, missing or infinite";
    case BIMIX_BAD_TABLE: return "a table of raw data that breaks its rules";
    case BIMIX_BAD_STATE: return "bytes that are no summary state this library reads";
    default: return "unknown error";
  }
}

size_t bimix_finding_text(const bimix_finding* finding, char* out, size_t capacity) {
  try {
    if (finding == nullptr) return GiveText("bad argument: finding is NULL", out, capacity);
    std::string text;
    const char* file = finding->file != nullptr ? finding->file : "";
    if (file[0] != '\0') {
      text = MessageFileName(file) + ": ";
    } else if (finding->sample != 0) {
      text = "sample " + Number(finding->sample) + ": ";
    }
    if (finding->severity == BIMIX_WARNING) text += "warning: ";
    text += finding->text != nullptr ? finding->text : "";
    return GiveText(text, out, capacity);
  } catch (...) {
    return GiveText("out of memory", out, capacity);
  }
}

size_t bimix_leftover_text(const bimix_error* error, char* out, size_t capacity) {
  try {
    if (error == nullptr) return GiveText("bad argument: error is NULL", out, capacity);
    return GiveText(LeftoverText(*error), out, capacity);
  } catch (...) {
    return GiveText("out of memory", out, capacity);
  }
}

size_t bimix_error_text(const bimix_error* error, char* out, size_t capacity) {
  try {
    if (error == nullptr) return GiveText("bad argument: error is NULL", out, capacity);
    return GiveText(ErrorText(*error), out, capacity);
  } catch (...) {
    return GiveText("out of memory", out, capacity);
  }
}

}  // extern "C"
