// The caller's hooks (see hooks.h).
#include "library/hooks.h"

bool InterruptAsked(const bimix_hooks* hooks) {
  return hooks != nullptr && hooks->interrupted != nullptr && hooks->interrupted(hooks->context) != 0;
}

void GiveNote(const bimix_hooks* hooks, int severity, int code, const char* file, uint64_t sample, uint64_t element,
              const std::string& text) {
  if (!NotesWanted(hooks)) return;
  const bimix_finding finding{severity, code, file, sample, element, text.c_str()};
  hooks->note(hooks->context, &finding);
}
