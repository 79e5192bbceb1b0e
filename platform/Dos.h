// The MS-DOS services that the DOS modules and the terminal layers use.
#pragma once

#include <stdint.h>

// INT 21h, AH = 06h, DL = ch: direct console output.
void DosDirectConsoleOutput(uint8_t ch);

// INT 21h, AH = 07h: direct console input without echo; waits for a key.
uint8_t DosDirectConsoleInput();

// INT 21h, AH = 0Bh: check standard input status; FFh when a character is
// waiting, 0 when none is. The character is not taken.
uint8_t DosInputStatus();

// The disk transfer area of a directory search: the entry's name starts at
// this offset, NUL-terminated, an 8.3 name of at most 12 characters (the
// host, too, reports every entry by its DOS name). Every area made the DTA
// for a search must hold DosDtaSize bytes.
constexpr uint16_t DosDtaNameOffset = 30;
constexpr uint16_t DosDtaSize = DosDtaNameOffset + 13;

// INT 21h, AH = 2Fh: get the disk transfer address (ES:BX).
uint8_t* DosGetDta();

// INT 21h, AH = 1Ah: set the disk transfer address (DS:DX).
void DosSetDta(uint8_t* area);

// INT 21h, AH = 4Eh: find the first entry matching the NUL-terminated
// pattern (DS:DX) with the search attributes (CX); the entry is put in the
// disk transfer area. False when DOS sets the carry flag.
bool DosFindFirst(const char* pattern, uint16_t attributes);

// INT 21h, AH = 4Fh: find the next entry of the search in the disk transfer
// area. False when DOS sets the carry flag.
bool DosFindNext();

// The program segment prefix's command tail, PSP offset 80h: a length byte,
// then that many characters.
const uint8_t* DosCommandTail();

// The environment block, at the segment held at PSP offset 2Ch, offset 0:
// NAME=VALUE entries, each ended by a NUL, the block ended by an empty entry.
const char* DosEnvironment();

// Where the platform hands the program its arguments already as words (the
// host's process arguments), sets count and words and returns true; false
// where only the command tail exists (MS-DOS), which is then split.
bool DosCommandWords(uint16_t& count, const char* const*& words);
