// bimix-pool's messages (see report.h).
#include "pooltool/report.h"

#include "platform/break_event.h"
#include "platform/files.h"
#include "runtime/standard_write.h"

namespace {

bool BreakWasRaised(void*) { return BreakRaised(); }

}  // namespace

const InterruptHook BreakHook{BreakWasRaised, nullptr};

void Say(const std::string& text) {
  // The line is joined first and handed over whole, so prefix, text and line end are not separate
  // writes.
  const std::string line = "bimix-pool: " + text + "\n";
  WriteWholeToStandard(StandardStream::Error, line.data(), line.size());
}

std::string FileLabel(const char* name) {
  if (name[0] == '\0') return "standard input";
  std::string label = "'";
  for (const char* at = name; *at != '\0'; ++at) {
    // Unsigned, so that bytes from 128 up do not turn negative and pass for control characters;
    // UTF-8 names stay readable.
    const unsigned char c = static_cast<unsigned char>(*at);
    // Control bytes are escaped to keep a message on one line: a line feed, 10, gives \x0A, from
    // 10 >> 4 = 0 and 10 & 15 = 10.
    if (c < 32 || c == 127) {
      static const char hex[] = "0123456789ABCDEF";
      label += "\\x";
      label += hex[c >> 4];
      label += hex[c & 15];
    } else {
      label += char(c);
    }
  }
  return label + "'";
}

std::string OutcomeText(int outcome) {
  if (outcome == DiskFull) return "the storage is full (error 101)";
  if (outcome == FileInterrupted) return "interrupted";
  return "system error " + std::to_string(outcome);
}
