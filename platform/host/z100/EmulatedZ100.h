// The emulated Zenith Z-100 on the host: the monitor ROM's character output
// (MonitorOutputChar of platform/Z100Rom.h) feeding the emulated console,
// the DOS console functions of platform/Dos.h over the host keyboard, and
// the paint that shows the console on the host terminal.
//
// Bytes written to the console reach only the console's grid; the host
// terminal shows glyphs painted from it, never the bytes themselves.
#pragma once

#include <stdint.h>

#include "platform/host/terminal/HostFrame.h"
#include "platform/host/terminal/HostKey.h"
#include "platform/host/z100/Z100Console.h"

// Paints the console into the host terminal's frame (attach with
// HostTerminalAttach).
void Z100Paint(HostFrame& frame);

// The glyph the host shows for a cell: printable ASCII as itself, other
// codes as visible pictures of them, graphics-mode characters as
// line-drawing glyphs.
char32_t Z100Glyph(const Z100Cell& cell);

// The Z-100 key byte for a host key; false for a key that has none (never
// for a host key).
bool Z100KeyCode(const HostKey& key, uint8_t& code);

// The code given to host keys the Z-100 keyboard has no counterpart for
// (every key held with Alt among them), and to bytes the host could not
// decode: a byte no key of the Z-100 sends, so
// no key table binds it and the viewer rings the bell.
constexpr uint8_t Z100NoSuchKey = 0xFF;

// Test hooks.
void EmulatedZ100Reset();                 // power-up console, empty key queue
const Z100Console& EmulatedZ100Screen();  // grid, cursor, 25th line, bells
void EmulatedZ100QueueKey(uint8_t code);  // as if the key had been pressed
