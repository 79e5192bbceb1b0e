// The emulated IBM PC behind vuer-ibm: text video memory, the BIOS data
// area's mode byte, the BIOS cursor, scroll and keyboard services, and the
// DOS console functions, as platform/Bios.h and platform/Dos.h declare them.
// Its screen is shown on the host terminal in code page 437 glyphs.
#pragma once

#include <stdint.h>

#include "platform/host/terminal/HostFrame.h"
#include "platform/host/terminal/HostKey.h"

// Text video memory: 25 rows of 80 cells, a character byte then an attribute
// byte per cell. It answers at segment B000h in mode 7 (monochrome) and at
// B800h in every other mode; stores to the other segment reach nothing.
constexpr uint16_t PcVideoBytes = 4000;

// Starts the machine as DOS leaves it: mode 3, a blank screen (blanks of
// attribute 07h), the cursor at the top left, no key waiting, no bells.
void EmulatedPcStartUp();

// The same, with the given mode byte and page 0 cursor (BIOS row and column,
// from 0), as a test needs it. The screen is blank whatever the mode.
void EmulatedPcReset(uint8_t mode, uint8_t row, uint8_t column);

// Shows the machine's screen on the host terminal and reads its keys from
// there; until this is called the machine only knows the keys queued here
// and counts its bells without sounding them.
void EmulatedPcAttachHost(const char* programName);

// The text video memory, PcVideoBytes bytes.
const uint8_t* EmulatedPcVideo();

// Puts a host key into the keyboard buffer as the PC keyboard gives it.
// Returns false when the key was not queued: the buffer is full (the caller
// keeps the key until a key has been taken), or the key has no word at all
// (never for a host key).
bool EmulatedPcQueueKey(HostKey key);

// Puts a BIOS key word (scan code high, character low) into the keyboard
// buffer; false, and nothing queued, when the buffer is full.
bool EmulatedPcQueueBiosKey(uint16_t word);

// How many times the bell has sounded since the last start-up or reset.
int EmulatedPcBells();

// The word given for bytes the host could not decode (HostKeyName::None),
// and for Alt with a character no key of the PC types: scan code FFh, which
// the PC keyboard sends for an error and never for a key, so that no key
// table binds it and the viewer rings the bell.
constexpr uint16_t PcNoSuchKey = 0xFF00;

// The (character, scan code) word that a host key gives on a PC keyboard with
// the US layout: scan code in the high byte, character in the low. A key held
// with Alt gives what the BIOS gives for it: no character and a scan code
// (Alt-Q is 1000h; the enhanced keyboard's codes for Alt with Enter, Tab,
// punctuation, the arrows and the editing keys), but the blank for Alt-Space.
// PcNoSuchKey for bytes the host could not decode.
uint16_t PcKeyWord(HostKey key);

// Paints the text screen into a host frame: code page 437 glyphs, dark on
// light attributes (70h) in reverse, the page 0 cursor.
void EmulatedPcPaint(HostFrame& frame);
