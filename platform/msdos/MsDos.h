// What the MS-DOS implementation of the platform shares among its files: the
// software interrupt call, far memory access, and the start-up steps.
//
// The program is a tiny-model .COM: CS = DS = ES = SS, and every near pointer
// is an offset in that one segment.
#pragma once

#include <stdint.h>

// The registers a software interrupt takes and gives back. Segment registers
// are kept: DS and ES are the program's own on entry and again on return.
struct Registers {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

// INT vector with the given registers; returns the carry flag. BP, SI, DI,
// DS and ES are saved around the call, since some BIOS services change them.
template <uint8_t Vector>
inline bool Interrupt(Registers& r) {
    bool carry;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "int %[vector]\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebp\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(carry)
        : [vector] "i"(Vector)
        : "memory");
    return carry;
}

// A register made of its high and low bytes (AH and AL, say).
inline uint16_t MakeWord(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>(high << 8 | low);
}

// The offset of a near pointer in the program's segment.
inline uint16_t Near(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The program's segment (that of its program segment prefix).
inline uint16_t ProgramSegment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

// Reads memory at segment:offset outside the program's segment.
inline uint8_t FarPeekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movb %%es:(%%bx), %[value]\n\t"
        "popw %%es"
        : [value] "=q"(value)
        : [segment] "r"(segment), "b"(offset)
        : "memory");
    return value;
}

inline uint16_t FarPeekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movw %%es:(%%bx), %[value]\n\t"
        "popw %%es"
        : [value] "=r"(value)
        : [segment] "r"(segment), "b"(offset)
        : "memory");
    return value;
}

// One 32-bit read, so that a counter the timer interrupt updates is never
// seen half old, half new.
inline uint32_t FarPeekDword(uint16_t segment, uint16_t offset) {
    uint32_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movl %%es:(%%bx), %[value]\n\t"
        "popw %%es"
        : [value] "=r"(value)
        : [segment] "r"(segment), "b"(offset)
        : "memory");
    return value;
}

inline void FarPokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movb %[value], %%es:(%%bx)\n\t"
        "popw %%es"
        :
        : [segment] "r"(segment), "b"(offset), [value] "q"(value)
        : "memory");
}

// The DOS services' start-up: copies the command tail and the environment
// block into the program's own memory before anything can overwrite them.
void MsDosServicesStartUp();
