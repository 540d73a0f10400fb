// The x87 unit's control word, loaded (fldcw waits for the unit, so a fault
// still pending traps at the load).
#pragma once

#include <cstdint>

inline void LoadX87ControlWord(uint16_t word) { asm volatile("fldcw %0" ::"m"(word) : "memory"); }
