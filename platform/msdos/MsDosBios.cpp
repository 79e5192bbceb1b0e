// The IBM PC BIOS services and memory on the real machine, and the pause of
// continuous scroll on the BIOS timer tick.

#include "platform/Bios.h"
#include "platform/Clock.h"
#include "platform/msdos/MsDos.h"

namespace {

// The BIOS data area.
constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t VideoModeOffset = 0x0049;
constexpr uint16_t TickCountOffset = 0x006C;

// The timer ticks 1193182 / 65536 times a second: about every 55 ms.
constexpr uint16_t MillisecondsPerTick = 55;

}  // namespace

void BiosSetVideoMode(uint8_t mode) {
    Registers r{MakeWord(0x00, mode), 0, 0, 0};
    Interrupt<0x10>(r);
}

void BiosSetCursor(uint8_t page, uint8_t row, uint8_t column) {
    Registers r{MakeWord(0x02, 0), MakeWord(page, 0), 0, MakeWord(row, column)};
    Interrupt<0x10>(r);
}

void BiosReadCursor(uint8_t page, uint8_t& row, uint8_t& column) {
    Registers r{MakeWord(0x03, 0), MakeWord(page, 0), 0, 0};
    Interrupt<0x10>(r);
    row = static_cast<uint8_t>(r.dx >> 8);
    column = static_cast<uint8_t>(r.dx);
}

void BiosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    Registers r{MakeWord(0x06, lines), MakeWord(attribute, 0), MakeWord(top, left),
                MakeWord(bottom, right)};
    Interrupt<0x10>(r);
}

void BiosScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
    Registers r{MakeWord(0x07, lines), MakeWord(attribute, 0), MakeWord(top, left),
                MakeWord(bottom, right)};
    Interrupt<0x10>(r);
}

uint16_t BiosReadKey() {
    Registers r{MakeWord(0x00, 0), 0, 0, 0};
    Interrupt<0x16>(r);
    return r.ax;
}

uint8_t BiosVideoMode() {
    return FarPeekByte(BiosDataSegment, VideoModeOffset);
}

void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value) {
    FarPokeByte(segment, offset, value);
}

// Counts tick changes rather than comparing counts, so that the count's
// return to 0 at midnight does not matter. The wait is rounded up to whole
// ticks; the first may come at once.
void WaitMilliseconds(uint16_t ms) {
    uint16_t ticks = static_cast<uint16_t>((ms + MillisecondsPerTick - 1) / MillisecondsPerTick);
    uint32_t last = FarPeekDword(BiosDataSegment, TickCountOffset);
    while (ticks > 0) {
        uint32_t now = FarPeekDword(BiosDataSegment, TickCountOffset);
        if (now != last) {
            last = now;
            --ticks;
        }
    }
}

uint32_t ClockMilliseconds() {
    return FarPeekDword(BiosDataSegment, TickCountOffset) * MillisecondsPerTick;
}
