// Console statements (see console_text.h).
#include "driver/console_text.h"

#include <cstring>

#include "runtime/int_text.h"

namespace {

// The statement being composed, one record of the run (global by the
// programs' conventions).  Room for the longest message line: the program
// path, a backslash and a file name, each of up to PATH_MAX bytes.  A longer
// statement is handed over in parts, which shows the same.
struct ConsoleStatement {
  const ConsoleOps* Console;
  size_t Used;
  char Bytes[3 * 4096 + 256];
};
ConsoleStatement Statement;

void Flush() {
  if (Statement.Used > 0) Statement.Console->Write(Statement.Bytes, Statement.Used);
  Statement.Used = 0;
}

void PutBytes(const char* bytes, size_t count) {
  while (count > 0) {
    if (Statement.Used == sizeof Statement.Bytes) Flush();
    size_t room = sizeof Statement.Bytes - Statement.Used;
    size_t take = count < room ? count : room;
    memcpy(Statement.Bytes + Statement.Used, bytes, take);
    Statement.Used += take;
    bytes += take;
    count -= take;
  }
}

}  // namespace

void UseConsole(const ConsoleOps* console) { Statement.Console = console; }

const ConsoleOps& CurrentConsole() { return *Statement.Console; }

void Put(const char* text) { PutBytes(text, strlen(text)); }

void PutNumber(int64_t value) {
  char digits[24];
  PutBytes(digits, FormatDecimal(value, digits));
}

void Say() { Flush(); }

void SayLine() {
  PutBytes("\n", 1);
  Flush();
}

void Say(const char* text) {
  Put(text);
  Say();
}

void SayLine(const char* text) {
  Put(text);
  SayLine();
}
