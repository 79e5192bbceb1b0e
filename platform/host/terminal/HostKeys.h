// The host's key decoder: the bytes the real terminal sends, in, host keys
// out. It knows the terminal's own key strings (given to it from the
// terminal's description), the sequences common terminals send, the lone
// Escape, and UTF-8 for characters, which it hands on in Unicode (each
// machine knows which of them its keyboard can type). Whatever it cannot
// decode becomes one HostKeyName::None key, which no machine gives a command:
// the viewer rings the bell and goes on.
//
// Terminals send a key typed with Alt as ESC followed by the key's own bytes
// in the same write. So ESC followed at once (before the escape time runs
// out) by any key it decodes, a character, Enter, Tab, Backspace, Escape or
// a key's sequence, is that key with Alt; ESC alone is the Escape key. Two
// Alts do not add up: ESC ESC and a key are Alt and Escape, then that key,
// unless the key is a sequence, whose ESC the first one prefixes.
//
// Each byte is looked at once, in the state the bytes before it left: the
// bytes of a sequence or a character are not kept and read again, only where
// they stand. The key strings are kept in order, so that those that begin
// with the bytes of a sequence begun lie side by side, and each byte of the
// sequence narrows that run (the strings walked as a tree, a byte a level).
//
// It touches no terminal and keeps no time: the caller reads the bytes and
// calls TimeOut when no byte came within HostEscapeMilliseconds while
// Waiting() is true.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/host/terminal/HostKey.h"

// How long bytes that may begin a sequence wait for the rest of it.
constexpr int HostEscapeMilliseconds = 25;

class HostKeyDecoder {
public:
    HostKeyDecoder();

    // Adds a key string of the terminal's description. Strings that begin
    // with ESC are kept (up to MaxSequence bytes, the first string given for
    // a sequence wins); a one-byte Backspace (08h or 7Fh) names that byte.
    // Returns false for a string not kept. Key strings are added before
    // the first byte is fed.
    bool AddKeyString(const char* bytes, HostKeyName name);

    // Adds the sequences that common terminals send for the keys the
    // machines know (xterm, rxvt, the VT220 and the Linux console), after
    // the terminal's own strings, which win where they differ.
    void AddCommonKeyStrings();

    // One byte from the terminal.
    void Feed(uint8_t byte);

    // No byte came in time: a lone Escape is the Escape key (Alt and
    // Escape after another ESC), Escape and [ or O are Alt with that
    // character, anything else unfinished is one key that is none.
    void TimeOut();

    // True while bytes wait for the rest of a sequence or character.
    bool Waiting() const { return Now != State::Ground; }

    // Takes the oldest decoded key; false when none is ready.
    bool Take(HostKey& key);
    bool HaveKey() const { return KeyCount > 0; }

    static constexpr size_t MaxSequence = 32;

private:
    struct KeyString {
        uint8_t Bytes[MaxSequence];
        uint8_t Length;
        HostKeyName Name;
    };
    static constexpr size_t MaxKeyStrings = 128;
    static constexpr size_t KeyRing = 256;

    // Where the bytes fed so far stand.
    enum class State : uint8_t {
        Ground,           // nothing pending: the next byte begins a key
        Escape,           // ESC alone
        ControlSequence,  // ESC [ and what followed: parameters up to a final byte
        Ss3,              // ESC O: the key's letter comes next
        KeyStringOnly,    // ESC and bytes that only a key string goes on with
        Character,        // the lead byte and some continuation bytes of UTF-8
        Swallowing,       // the rest of a control sequence too long to hold, dropped
    };

    // A byte in each state.
    void Begin(uint8_t byte);
    void FeedSequence(uint8_t byte);
    void FeedCharacter(uint8_t byte);
    void FeedSwallowed(uint8_t byte);
    // The sequence pending and a byte that begins no key string with it:
    // pending still, bytes of no key, or ESC and a key of its own.
    void OffTheStrings(State was, uint8_t byte);

    // A byte below 80h on its own, ESC aside.
    void Plain(uint8_t byte);
    // A byte with nothing after it as a key of its own.
    void Alone(uint8_t byte);
    // An ESC came at once with a key of its own.
    void EscapeAtOnce();
    // A key is decoded and nothing is pending any more.
    void Finish(HostKeyName name, char32_t ch = 0);
    void Push(HostKeyName name, char32_t ch = 0);

    // The run of key strings that begin with the sequence pending goes on
    // to those with this byte next.
    void Narrow(uint8_t byte);
    // The sequence pending is a whole key string (the run's first).
    bool NamesKey() const {
        return RunStart < RunEnd && Strings[RunStart].Length == SequenceLength;
    }
    // A longer key string begins with the sequence pending.
    bool BeginsLonger() const { return RunEnd - RunStart > (NamesKey() ? 1 : 0); }

    KeyString Strings[MaxKeyStrings];  // in the order of their bytes, a prefix first
    size_t StringCount = 0;
    uint8_t BackspaceByte = 0x7F;

    State Now = State::Ground;
    bool Alt = false;  // an ESC was typed at once with what follows: Alt for its key
    // A sequence pending: its length (ESC included), the byte after its
    // ESC, and the run of key strings that begin with it.
    uint8_t SequenceLength = 0;
    uint8_t Second = 0;
    uint8_t RunStart = 0;
    uint8_t RunEnd = 0;
    // A character pending: its bits so far, how many bytes are still to
    // come, and the range the next one must fall in.
    char32_t Glyph = 0;
    uint8_t ToCome = 0;
    uint8_t Low = 0x80;
    uint8_t High = 0xBF;

    HostKey Keys[KeyRing];
    size_t KeyHead = 0;
    size_t KeyCount = 0;
};
