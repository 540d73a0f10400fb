// LeftoverNotice (see leftover_notice.h).
#include "statsfile/leftover_notice.h"

#include <cstring>

namespace {

void Append(char* out, size_t capacity, size_t& used, const char* text) {
  const size_t length = strlen(text);
  const size_t room = capacity - 1 - used;
  const size_t take = length < room ? length : room;
  memcpy(out + used, text, take);
  used += take;
}

}  // namespace

size_t LeftoverNotice(const OutputLeftover& left, const char* name, char* out, size_t capacity) {
  if (left.Path == nullptr || capacity == 0) return 0;
  size_t used = 0;
  if (left.Complete) {
    Append(out, capacity, used, name);
    Append(out, capacity, used, " was not written whole; the complete new content is in ");
    Append(out, capacity, used, left.Path);
  } else {
    Append(out, capacity, used, "the temporary file ");
    Append(out, capacity, used, left.Path);
    Append(out, capacity, used, " could not be removed");
  }
  out[used] = '\0';
  return used;
}
