// One key as the consoles read it: the bytes of the character it types, or
// none for a key that types no character (an arrow, a function key).
#pragma once

#include <cstdint>

constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEscape = 27;
constexpr uint8_t KeyBreak = 3;  // Ctrl-C

struct Key {
  uint8_t Bytes[4];
  uint8_t Length;  // 0: a key that types no character
};

inline bool IsControlKey(const Key& key, uint8_t code) { return key.Length == 1 && key.Bytes[0] == code; }

// The code a one-key read gives: the first byte of the character, or 0.
inline int KeyCode(const Key& key) { return key.Length == 0 ? 0 : key.Bytes[0]; }
