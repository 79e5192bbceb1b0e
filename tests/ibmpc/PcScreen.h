// Reading the emulated PC's screen the way the IBM PC layer addresses it:
// columns and rows from 1.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>

#include "core/Terminal.h"
#include "platform/Bios.h"
#include "platform/Dos.h"
#include "platform/host/pc/EmulatedPc.h"

namespace pcscreen {

inline uint8_t CharAt(int column, int row) {
    return EmulatedPcVideo()[((row - 1) * 80 + column - 1) * 2];
}
inline uint8_t AttrAt(int column, int row) {
    return EmulatedPcVideo()[((row - 1) * 80 + column - 1) * 2 + 1];
}

// The row's characters, columns 1 to 80, trailing blanks trimmed.
inline std::string Row(int row) {
    std::string text;
    for (int c = 1; c <= 80; ++c)
        text += static_cast<char>(CharAt(c, row));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct Position {
    int Column;
    int Row;
    bool operator==(const Position& other) const {
        return Column == other.Column && Row == other.Row;
    }
};

// The hardware cursor, from 1.
inline Position Cursor() {
    uint8_t row = 0, column = 0;
    BiosReadCursor(0, row, column);
    return Position{column + 1, row + 1};
}

// A fresh machine in the given mode with the DOS cursor at (column, row),
// and the layer started on it.
inline void Start(uint8_t mode = 3, int column = 1, int row = 1) {
    EmulatedPcReset(mode, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
    TerminalStartUp();
}

// Writes "row NN" at column 1 of every row from 1 to 25 with the layer.
inline void LabelRows() {
    for (int r = 1; r <= 25; ++r) {
        GotoXY(1, static_cast<uint16_t>(r));
        char label[8] = {
            'r', 'o', 'w', ' ', static_cast<char>('0' + r / 10), static_cast<char>('0' + r % 10),
            0,   0};
        WriteString(label);
    }
}

inline std::string Label(int row) {
    return std::string("row ") + static_cast<char>('0' + row / 10) +
           static_cast<char>('0' + row % 10);
}

}  // namespace pcscreen

inline std::ostream& operator<<(std::ostream& out, const pcscreen::Position& p) {
    return out << "(" << p.Column << ", " << p.Row << ")";
}
