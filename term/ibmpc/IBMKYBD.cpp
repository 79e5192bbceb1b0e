// IBMKYBD: keys through the BIOS keyboard service. A key with a character
// gives that character; a key without one gives 128 plus its scan code.

#include "core/Terminal.h"
#include "platform/Bios.h"
#include "platform/Cp437.h"

// The character byte of the key read last, 0 for a key without one.
static uint8_t LastCharacter = 0;

void InitKeyboard() {}

void ResetKeyboard() {}

// INT 16h, AH = 00h: AL is the character, AH the scan code.
KeyCode ReadKey() {
    uint16_t word = BiosReadKey();
    uint8_t character = static_cast<uint8_t>(word & 0xFF);
    uint8_t scanCode = static_cast<uint8_t>(word >> 8);
    LastCharacter = character;
    if (character != 0)
        return character;
    return static_cast<KeyCode>(128 + scanCode);
}

// A byte of 80h and up is a character of the code page, typed with Alt and
// the keypad.
uint32_t TypedCharacter() {
    return LastCharacter >= 0x80 ? static_cast<uint32_t>(Cp437Glyphs[LastCharacter]) : 0;
}
