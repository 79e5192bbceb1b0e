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
    // Returns false for a string not kept.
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
    bool Waiting() const { return PendingLength > 0 || Swallowing; }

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

    void Push(HostKeyName name, char32_t ch = 0);
    void Plain(uint8_t byte);
    void Start(uint8_t byte);
    void FeedSequence(uint8_t byte);
    void FeedUtf8(uint8_t byte);
    // The pending bytes as one key that is none; the byte that broke them
    // begins anew.
    void Undecodable(uint8_t breaker);
    void Undecodable();
    // How the pending bytes stand against the key strings.
    const KeyString* ExactMatch() const;
    bool PrefixOfLonger() const;

    KeyString Strings[MaxKeyStrings];
    size_t StringCount = 0;
    uint8_t BackspaceByte = 0x7F;

    uint8_t Pending[MaxSequence];
    size_t PendingLength = 0;
    size_t CharacterLength = 0;    // the whole length of the character begun, 0 for a sequence
    bool Swallowing = false;  // dropping the rest of a control sequence too long to hold
    bool AltNext = false;     // an ESC was typed at once with what follows: Alt for its key

    HostKey Keys[KeyRing];
    size_t KeyHead = 0;
    size_t KeyCount = 0;
};
