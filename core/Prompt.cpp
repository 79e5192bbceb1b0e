#include "core/Prompt.h"

#include "core/Terminal.h"

// The prompt's loop: printable characters from lowest to 126 are taken, up
// to LongestAnswer of them, and backspace or delete rubs out the last one.
static void ReadTyped(const String80& prompt, char (&answer)[TextSize], KeyCode lowest) {
    SaveCursor();
    GotoXY(1, StatusRow);
    ClearEOL();
    WriteString(prompt);
    size_t count = 0;
    for (;;) {
        KeyCode key = ReadKey();
        if (key == KeyEnter)
            break;
        if (key >= lowest && key <= 126 && count < LongestAnswer) {
            WriteChar(uint8_t(key));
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
    RestoreCursor();
}

void ReadAnswer(const String80& prompt, char (&answer)[TextSize]) {
    ReadTyped(prompt, answer, 33);
}

void ReadPhrase(const String80& prompt, char (&answer)[TextSize]) {
    ReadTyped(prompt, answer, ' ');
}
