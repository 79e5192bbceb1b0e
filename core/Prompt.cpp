#include "core/Prompt.h"

#include "core/Terminal.h"
#include "core/Utf8.h"

// The prompt's loop: printable characters from lowest to 126 are taken, up
// to LongestAnswer of them, and backspace or delete rubs out the last one.
// Given characters, it takes the characters beyond ASCII that the keyboard
// types as well, shows each as the machine's glyph and keeps it there as
// Unicode (each ASCII one as itself); answer then holds the key's code.
static void ReadTyped(const String80& prompt, char (&answer)[TextSize], KeyCode lowest,
                      uint32_t* characters) {
    SaveCursor();
    GotoXY(1, StatusRow);
    ClearEOL();
    WriteString(prompt);
    size_t count = 0;
    for (;;) {
        KeyCode key = ReadKey();
        if (key == KeyEnter)
            break;
        // Only the UTF-8 reading asks for characters (never VUER.COM, which
        // so leaves out the machine's glyph tables).
        const uint32_t typed =
            Utf8Text && characters != nullptr && key <= 0xFF ? TypedCharacter() : 0;
        if (key >= lowest && key <= 126 && count < LongestAnswer) {
            WriteChar(uint8_t(key));
            if (characters != nullptr)
                characters[count] = key;
            answer[count++] = char(key);
        } else if (typed != 0 && count < LongestAnswer) {
            WriteGlyph(typed);
            characters[count] = typed;
            answer[count++] = char(key);
        } else if ((key == KeyBackspace || key == KeyDelete) && count > 0) {
            // Back over the character, a blank in its place, and back again.
            WriteChar(uint8_t(KeyBackspace));
            WriteChar(' ');
            WriteChar(uint8_t(KeyBackspace));
            --count;
        }
        // Every other key is ignored without any sign.
    }
    answer[count] = '\0';
    if (characters != nullptr)
        characters[count] = 0;
    RestoreCursor();
}

void ReadAnswer(const String80& prompt, char (&answer)[TextSize]) {
    ReadTyped(prompt, answer, 33, nullptr);
}

void ReadPhrase(const String80& prompt, char (&answer)[TextSize]) {
    ReadTyped(prompt, answer, ' ', nullptr);
}

void ReadCharacters(const String80& prompt, char (&answer)[TextSize],
                    uint32_t (&characters)[TextSize]) {
    ReadTyped(prompt, answer, ' ', characters);
}
