// IBMKYBD: keys through the BIOS keyboard service. A key with a character
// gives that character; a key without one gives 128 plus its scan code.

#include "core/Terminal.h"
#include "platform/Bios.h"

void InitKeyboard() {}

void ResetKeyboard() {}

// INT 16h, AH = 00h: AL is the character, AH the scan code.
KeyCode ReadKey() {
    uint16_t word = BiosReadKey();
    uint8_t character = static_cast<uint8_t>(word & 0xFF);
    uint8_t scanCode = static_cast<uint8_t>(word >> 8);
    if (character != 0)
        return character;
    return static_cast<KeyCode>(128 + scanCode);
}
