// The little runtime a freestanding C++ program needs: the memory functions
// the compiler calls for copies and fills of structures and arrays, and the
// hooks for static objects. Static destructors never run: the program ends
// through DOS.
//
// Built with -fno-builtin and without loop-to-call rewriting, so that these
// loops are not turned back into calls of themselves.
//
// The program needs no other compiler helper: it does no floating point (the
// status line's percentage is worked out in integers, so no coprocessor is
// needed), and the 64-bit arithmetic of file positions (divisions by the
// block size) is done by shifts. The host's 32-bit libgcc cannot
// stand in should a helper become necessary (a 64-bit division by a
// variable, say): its code is 32-bit protected-mode code, which runs wrongly
// in a 16-bit code segment. Such a helper belongs here, compiled like the
// rest; the link names it as undefined until it is.

#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    while (count-- > 0) {
        *d++ = *s++;
    }
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    if (d < s) {
        while (count-- > 0) {
            *d++ = *s++;
        }
    } else if (d > s) {
        d += count;
        s += count;
        while (count-- > 0) {
            *--d = *--s;
        }
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    while (count-- > 0) {
        *d++ = static_cast<uint8_t>(value);
    }
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (; count > 0; --count, ++x, ++y) {
        if (*x != *y) {
            return *x < *y ? -1 : 1;
        }
    }
    return 0;
}

// Static objects with destructors register them here; they are not kept.
void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}

}  // extern "C"
