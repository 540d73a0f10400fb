// bimix-pool's messages (see messages.h).  Standard error is written with
// the system's file operations: a message that cannot be written is lost,
// since the exit code carries the outcome.
#include "pooltool/messages.h"

#include <vector>

#include "platform/files.h"

namespace {

template <class Object>
std::string TextOf(size_t (*text)(const Object*, char*, size_t), const Object& object) {
  std::vector<char> out(text(&object, nullptr, 0) + 1);
  text(&object, out.data(), out.size());
  return std::string(out.data());
}

}  // namespace

void Say(const std::string& text) {
  const std::string line = "bimix-pool: " + text + "\n";
  const SystemFile error = StandardFile(StandardStream::Error);
  size_t written = 0;
  while (written < line.size()) {
    size_t put = 0;
    const int outcome = SystemFileOperations.Write(error, line.data() + written, line.size() - written, put);
    if (outcome == FileInterrupted) continue;
    if (outcome != 0 || put == 0) return;
    written += put;
  }
}

std::string ErrorMessage(const bimix_error& error) { return TextOf(bimix_error_text, error); }

std::string FindingMessage(const bimix_finding& finding) { return TextOf(bimix_finding_text, finding); }

std::string LeftoverMessage(const bimix_error& error) { return TextOf(bimix_leftover_text, error); }
