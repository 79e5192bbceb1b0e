// The pieces of the host terminal that work without a real terminal: how a
// key read by ncursesw becomes a host key, and the plain lines that the
// emulated screen leaves behind when the program ends.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/host/HostTerminal.h"

// Names a key as ncursesw's wide reader reported it: code is a key code
// (KEY_UP, KEY_F(1), ...) when isKeyCode, else a character. Keys the host
// cannot give the machine come back as HostKeyName::None.
HostKey HostKeyFromCurses(bool isKeyCode, uint32_t code);

// Writes the rows of the frame above its cursor into out as UTF-8 lines, each
// ended by a newline with its trailing blanks trimmed; at most size bytes,
// never cut inside a line's glyph. Returns the number of bytes written.
size_t HostFrameLines(const HostFrame& frame, char* out, size_t size);
