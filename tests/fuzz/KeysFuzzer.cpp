// The fuzz target of the host's key decoder: key strings as a terminal's
// description might give them, then a byte stream as the terminal might
// send it, cut into reads with the escape time running out between some of
// them. A broken promise stops the run with a trap, so that the fuzzer keeps
// the input.
//
// What must hold: every key is one the PC keyboard's table names, or the key
// without a command, and only that one stands for bytes it cannot decode
// (beside Alt with a character no key of the PC types, which the PC
// keyboard cannot give either); a key with Alt is never the key without a
// command, and never gives the PC a character, but the blank of Alt-Space;
// no key comes from nothing (never more keys than bytes); once the bytes end
// and the time runs out, nothing is left waiting. The decoder itself has no
// way to end the program, whatever the bytes: only the read loop does, when
// the input ends or fails.

#include <stdio.h>

#include "platform/Cp437.h"
#include "platform/host/pc/EmulatedPc.h"
#include "platform/host/terminal/HostKeys.h"

// The emulated PC's keyboard table is linked for PcKeyWord; nothing here
// reaches a real terminal.
bool HostKeyWaiting() {
    return false;
}
HostKey HostTakeKey() {
    return HostKey{HostKeyName::None, 0};
}
void HostBell() {}
void HostTerminalAttach(HostPaint, const char*) {}
void HostTerminalCheckBeforeViewing() {}
bool HostTerminalEnd() {
    return true;
}

namespace {

[[noreturn]] void Broken(const char* what) {
    fprintf(stderr, "broken promise: %s\n", what);
    __builtin_trap();
}

void Check(const HostKey& key) {
    if (key.Name > HostKeyName::F12)
        Broken("a key of no name");
    const bool beyondAscii = key.Name == HostKeyName::Char && key.Char >= 0x80;
    if (beyondAscii &&
        (key.Char < 0xA0 || key.Char > 0x10FFFF || (key.Char >= 0xD800 && key.Char <= 0xDFFF))) {
        Broken("a character that is a control or no character at all");
    }
    uint16_t word = PcKeyWord(key);
    if (word == 0)
        Broken("a key the PC keyboard does not know");
    const bool untypable = beyondAscii && (key.Alt || Cp437HighByteFor(key.Char) < 0);
    if ((word == PcNoSuchKey) != (key.Name == HostKeyName::None || untypable)) {
        Broken("the key without a command mixed up with another");
    }
    if (key.Alt && key.Name == HostKeyName::None)
        Broken("Alt with bytes that are no key");
    if (key.Alt && (word & 0xFF) != 0 && word != 0x3920)
        Broken("a key with Alt posing as a character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostKeyDecoder decoder;
    size_t at = 0;
    // Up to four key strings: a name byte, then bytes up to a NUL.
    int strings = size > 0 ? data[at++] % 5 : 0;
    for (int i = 0; i < strings && at < size; ++i) {
        HostKeyName name =
            static_cast<HostKeyName>(data[at++] % (static_cast<int>(HostKeyName::F12) + 1));
        char text[64];
        size_t length = 0;
        while (at < size && data[at] != 0 && length + 1 < sizeof text)
            text[length++] = static_cast<char>(data[at++]);
        if (at < size)
            ++at;
        text[length] = '\0';
        decoder.AddKeyString(text, name);
    }
    decoder.AddCommonKeyStrings();
    // The rest is the stream; the time-out comes after each read whose
    // length the previous byte chose, as if the terminal then fell silent.
    size_t fed = 0, keys = 0;
    size_t readLength = 1;
    while (at < size) {
        for (size_t n = 0; n < readLength && at < size; ++n) {
            decoder.Feed(data[at++]);
            ++fed;
        }
        HostKey key;
        while (decoder.Take(key)) {
            Check(key);
            ++keys;
        }
        readLength = (data[at - 1] & 7) + 1;
        if ((data[at - 1] & 0x18) == 0 && decoder.Waiting())
            decoder.TimeOut();
    }
    decoder.TimeOut();
    HostKey key;
    while (decoder.Take(key)) {
        Check(key);
        ++keys;
    }
    if (decoder.Waiting())
        Broken("bytes left waiting after the time ran out");
    if (keys > fed)
        Broken("more keys than bytes");
    return 0;
}
