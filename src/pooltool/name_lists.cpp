// The lists of names (see name_lists.h), read with the system's file
// operations; a failure is given as the core's file error, so that its
// message is the core's.
#include "pooltool/name_lists.h"

#include <cstring>

#include "platform/files.h"

namespace {

bool Failed(const std::string& path, int operation, int outcome, bimix_error& error) {
  memset(&error, 0, sizeof error);
  error.kind = outcome == FileInterrupted ? BIMIX_INTERRUPTED : BIMIX_FILE;
  error.number = outcome == FileInterrupted ? 0 : outcome;
  error.operation = operation;
  const std::string label = path.empty() ? "-" : path;
  strncpy(error.file, label.c_str(), sizeof error.file - 1);
  return false;
}

// The whole content of the file at path ("" for standard input).
bool ReadWhole(const std::string& path, std::string& content, bimix_error& error) {
  SystemFile file;
  const bool standard = path.empty();
  if (standard) {
    if (StandardStreamClosed(StandardStream::Input)) return Failed(path, BIMIX_OP_READ, ClosedStreamError, error);
    file = StandardFile(StandardStream::Input);
  } else if (const int opened = SystemFileOperations.OpenInput(path.c_str(), file); opened != 0) {
    return Failed(path, BIMIX_OP_OPEN, opened, error);
  }
  char block[65536];
  for (;;) {
    size_t got = 0;
    const int outcome = SystemFileOperations.Read(file, block, sizeof block, got);
    if (outcome != 0) {
      if (!standard) SystemFileOperations.Close(file);
      return Failed(path, BIMIX_OP_READ, outcome, error);
    }
    if (got == 0) break;
    content.append(block, got);
  }
  if (!standard) {
    if (const int closed = SystemFileOperations.Close(file); closed != 0)
      return Failed(path, BIMIX_OP_CLOSE, closed, error);
  }
  return true;
}

}  // namespace

bool ReadFileList(const std::string& path, bool nul, std::vector<std::string>& names, bimix_error& error) {
  std::string content;
  if (!ReadWhole(path, content, error)) return false;
  for (std::string& name : SplitNames(content, nul ? '\0' : '\n')) {
    if (name.empty()) continue;
    names.push_back(name == "-" ? std::string() : std::move(name));
  }
  return true;
}

std::vector<std::string> SplitNames(const std::string& text, char separator) {
  std::vector<std::string> names;
  size_t from = 0;
  while (from <= text.size()) {
    size_t to = text.find(separator, from);
    if (to == std::string::npos) to = text.size();
    // The last name needs no separator after it.
    if (to > from || to < text.size()) names.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return names;
}

bool ReadNameList(const std::string& path, std::vector<std::string>& names, bimix_error& error) {
  std::string content;
  if (!ReadWhole(path, content, error)) return false;
  names.clear();
  for (std::string& name : SplitNames(content, '\n')) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    names.push_back(std::move(name));
  }
  return true;
}
