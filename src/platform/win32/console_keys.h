// The console's key-down events as the keys of the dialogue: an event gives
// its character (a pair of surrogates, in two events, one character); the
// Enter key is 13 whatever character comes with it (Ctrl+Enter gives 10);
// Esc, which some consoles give as a virtual key without character, is 27;
// a key that types nothing is a key without character; and the keys that
// only modify others (Shift, Ctrl, Alt, the locks) give none.
#pragma once

#include <windows.h>

#include "platform/key.h"

// One key-down event as a key; false for an event that gives none.
bool KeyOfConsoleEvent(const KEY_EVENT_RECORD& event, Key& key);
