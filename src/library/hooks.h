// The caller's hooks (bimix_hooks) as the library's calls use them: the
// interrupt question and the notes of findings.
#pragma once

#include <cstdint>
#include <string>

#include "bimix.h"

// Whether the caller asks the call to stop (false without a hook).
bool InterruptAsked(const bimix_hooks* hooks);

// Whether the caller takes notes.
inline bool NotesWanted(const bimix_hooks* hooks) { return hooks != nullptr && hooks->note != nullptr; }

// Gives the caller a finding (nothing without a note hook).
void GiveNote(const bimix_hooks* hooks, int severity, int code, const char* file, uint64_t sample, uint64_t element,
              const std::string& text);
