// Console statements (see console_text.h).
#include "driver/console_text.h"

#include <cstring>

#include "runtime/int_text.h"

namespace {

const ConsoleOps* Console = nullptr;

// Room for the longest message line: the program path, a backslash and a
// file name, each of up to PATH_MAX bytes.  A longer statement is handed over
// in parts, which shows the same.
char Statement[3 * 4096 + 256];
size_t Used = 0;

void Flush() {
  if (Used > 0) Console->Write(Statement, Used);
  Used = 0;
}

void PutBytes(const char* bytes, size_t count) {
  while (count > 0) {
    if (Used == sizeof Statement) Flush();
    size_t room = sizeof Statement - Used;
    size_t take = count < room ? count : room;
    memcpy(Statement + Used, bytes, take);
    Used += take;
    bytes += take;
    count -= take;
  }
}

}  // namespace

void UseConsole(const ConsoleOps* console) { Console = console; }

const ConsoleOps& CurrentConsole() { return *Console; }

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
