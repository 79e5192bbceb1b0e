// The shape of a terminal layer's key table, and the one lookup over it that
// each layer's GetCommand makes: the layer keeps only its table.
#pragma once

#include <stddef.h>

#include "core/Terminal.h"

// One row of a key table: the key code and the command it gives.
struct KeyBinding {
    KeyCode Key;
    Command Meaning;
};

// The command of key in table: letters a to z are looked up as A to Z (a
// table holds letters in upper case only), every other code, the special
// keys of 128 and up included, as it is. BadKey for a key without a row.
template <size_t N>
inline Command LookUpCommand(const KeyBinding (&table)[N], KeyCode key) {
    if (key >= 'a' && key <= 'z')
        key = KeyCode(key - ('a' - 'A'));
    for (const KeyBinding& binding : table) {
        if (binding.Key == key)
            return binding.Meaning;
    }
    return BadKey;
}
