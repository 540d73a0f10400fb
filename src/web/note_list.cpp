// The findings of the library's calls for a host that the module does not
// call back (the page, its worker): a hooks record whose note keeps each
// finding in a list, which the host reads after the call and clears.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "bimix.h"

namespace {

struct Note {
  int Severity;
  int Code;
  uint64_t Sample;
  uint64_t Element;
  std::string File;
  std::string Text;
  std::string Line;  // the library's one line of it (bimix_finding_text)
};

// The hooks come first, so that a pointer to them is a pointer to the list.
struct NoteList {
  bimix_hooks Hooks;
  std::vector<Note> Notes;
  uint32_t Lost = 0;  // findings that memory could not keep, for the host to say
};

void Keep(void* context, const bimix_finding* finding) {
  NoteList& list = *static_cast<NoteList*>(context);
  try {
    std::string line(bimix_finding_text(finding, nullptr, 0), '\0');
    bimix_finding_text(finding, line.data(), line.size() + 1);
    list.Notes.push_back(Note{finding->severity, finding->code, finding->sample, finding->element,
                              finding->file != nullptr ? finding->file : "", finding->text != nullptr ? finding->text : "",
                              std::move(line)});
  } catch (...) {
    // Memory ran out: the finding is counted as lost, and the call goes on
    // as the library's; the host says how many were lost.
    ++list.Lost;
  }
}

const Note* NoteAt(const bimix_hooks* hooks, int k) {
  const NoteList& list = *reinterpret_cast<const NoteList*>(hooks);
  return k >= 0 && size_t(k) < list.Notes.size() ? &list.Notes[size_t(k)] : nullptr;
}

}  // namespace

extern "C" {

// A new list with its hooks (null when memory runs out).
bimix_hooks* bimix_web_notes_new() {
  NoteList* list = new (std::nothrow) NoteList{};
  if (list == nullptr) return nullptr;
  list->Hooks = bimix_hooks{nullptr, Keep, list};
  return &list->Hooks;
}

void bimix_web_notes_free(bimix_hooks* hooks) { delete reinterpret_cast<NoteList*>(hooks); }

void bimix_web_notes_clear(bimix_hooks* hooks) {
  NoteList& list = *reinterpret_cast<NoteList*>(hooks);
  list.Notes.clear();
  list.Lost = 0;
}

// The findings told since the last clear that could not be kept.
uint32_t bimix_web_notes_lost(const bimix_hooks* hooks) { return reinterpret_cast<const NoteList*>(hooks)->Lost; }

int bimix_web_notes_count(const bimix_hooks* hooks) {
  return int(reinterpret_cast<const NoteList*>(hooks)->Notes.size());
}

// The k-th finding's fields (0 or "" past the end); sample and element below 2^32.
int bimix_web_note_severity(const bimix_hooks* hooks, int k) { return NoteAt(hooks, k) ? NoteAt(hooks, k)->Severity : 0; }
int bimix_web_note_code(const bimix_hooks* hooks, int k) { return NoteAt(hooks, k) ? NoteAt(hooks, k)->Code : 0; }
uint32_t bimix_web_note_sample(const bimix_hooks* hooks, int k) {
  return NoteAt(hooks, k) ? uint32_t(NoteAt(hooks, k)->Sample) : 0;
}
uint32_t bimix_web_note_element(const bimix_hooks* hooks, int k) {
  return NoteAt(hooks, k) ? uint32_t(NoteAt(hooks, k)->Element) : 0;
}
const char* bimix_web_note_file(const bimix_hooks* hooks, int k) { return NoteAt(hooks, k) ? NoteAt(hooks, k)->File.c_str() : ""; }
const char* bimix_web_note_text(const bimix_hooks* hooks, int k) { return NoteAt(hooks, k) ? NoteAt(hooks, k)->Text.c_str() : ""; }
const char* bimix_web_note_line(const bimix_hooks* hooks, int k) { return NoteAt(hooks, k) ? NoteAt(hooks, k)->Line.c_str() : ""; }

}  // extern "C"
