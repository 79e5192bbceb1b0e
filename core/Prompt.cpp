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
        if (key == 13)
            break;
        if (key >= 33 && key <= 126 && count < LongestAnswer) {
            WriteChar(uint8_t(key));
            answer[count++] = char(key);
        } else if ((key == 8 || key == 127) && count > 0) {
            WriteChar(8);
            WriteChar(' ');
            WriteChar(8);
            --count;
        }
        // Every other key is ignored without any sign.
    }
    answer[count] = '\0';
    RestoreCursor();
}
