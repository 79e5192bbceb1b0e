// The shape of a terminal layer's key table, the keys every layer binds
// alike, and the one lookup that each layer's GetCommand makes: the layer
// keeps only the table of its own keys.
#pragma once

#include <stddef.h>

#include "core/Terminal.h"

// One row of a key table: the key code and the command it gives.
struct KeyBinding {
    KeyCode Key;
    Command Meaning;
};

// The control characters of the common keys: the same codes on every
// keyboard.
constexpr KeyCode KeyCtrlC = 3;
constexpr KeyCode KeyCtrlD = 4;
constexpr KeyCode KeyCtrlE = 5;
constexpr KeyCode KeyCtrlR = 18;
constexpr KeyCode KeyCtrlU = 21;
constexpr KeyCode KeyCtrlX = 24;
constexpr KeyCode KeySpace = 32;

// The keys that give the same command on every machine. Letters appear in
// upper case only: the lookup folds lower case first.
constexpr KeyBinding CommonKeyTable[] = {
    {KeyCtrlC, NextScreen},
    {KeyCtrlD, ScrollNext},
    {KeyCtrlE, BackLine},
    {KeyEnter, NextLine},
    {KeyCtrlR, BackScreen},
    {KeyCtrlU, ScrollBack},
    {KeyCtrlX, NextLine},
    {KeySpace, NextScreen},
    {'?', Help},
    {'B', BackScreen},
    {'D', DirectoryOfFiles},
    {'E', EndFile},
    {'F', NewFile},
    {'H', Help},
    {'N', NextFile},
    {'Q', Quit},
    // The searches, an extension of ours: keys without a command in the
    // system's tables of either machine.
    {'/', SearchForward},
    {'\\', SearchBack},
};

// The command of key: looked up in the layer's own table, then among the
// common keys; letters a to z as A to Z, every other code, the special keys
// of 128 and up included, as it is. BadKey for a key without a row.
template <size_t N>
inline Command LookUpCommand(const KeyBinding (&table)[N], KeyCode key) {
    if (key >= 'a' && key <= 'z')
        key = KeyCode(key - ('a' - 'A'));
    for (const KeyBinding& binding : table) {
        if (binding.Key == key)
            return binding.Meaning;
    }
    for (const KeyBinding& binding : CommonKeyTable) {
        if (binding.Key == key)
            return binding.Meaning;
    }
    return BadKey;
}
