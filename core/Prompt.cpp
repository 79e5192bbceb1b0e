#include "core/Prompt.h"

#include "core/Terminal.h"

void ReadAnswer(const String80& prompt, char (&answer)[TextSize]) {
    SaveCursor();
    GotoXY(1, StatusRow);
    ClearEOL();
    WriteString(prompt);
    size_t count = 0;
    for (;;) {
        KeyCode key = ReadKey();
        if (key == KeyEnter)
            break;
        if (key >= 33 && key <= 126 && count < LongestAnswer) {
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
