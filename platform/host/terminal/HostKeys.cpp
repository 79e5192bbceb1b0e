#include "platform/host/terminal/HostKeys.h"

#include <string.h>

#include "platform/host/terminal/HostUtf8.h"

namespace {

constexpr uint8_t Esc = 0x1B;

// Escape sequences that current terminals send for the keys the machines
// know, for terminals whose description lacks some of them.
struct CommonKey {
    const char* Sequence;
    HostKeyName Name;
};
const CommonKey CommonKeys[] = {
    {"\033[A", HostKeyName::Up},
    {"\033OA", HostKeyName::Up},  // Up
    {"\033[B", HostKeyName::Down},
    {"\033OB", HostKeyName::Down},  // Down
    {"\033[C", HostKeyName::Right},
    {"\033OC", HostKeyName::Right},  // Right
    {"\033[D", HostKeyName::Left},
    {"\033OD", HostKeyName::Left},  // Left
    {"\033[1;2A", HostKeyName::ShiftUp},
    {"\033[a", HostKeyName::ShiftUp},  // Shift-Up (xterm, rxvt)
    {"\033[1;2B", HostKeyName::ShiftDown},
    {"\033[b", HostKeyName::ShiftDown},  // Shift-Down (xterm, rxvt)
    {"\033[H", HostKeyName::Home},
    {"\033OH", HostKeyName::Home},  // Home
    {"\033[1~", HostKeyName::Home},
    {"\033[7~", HostKeyName::Home},  // Home (vt220, rxvt)
    {"\033[F", HostKeyName::End},
    {"\033OF", HostKeyName::End},  // End
    {"\033[4~", HostKeyName::End},
    {"\033[8~", HostKeyName::End},  // End (vt220, rxvt)
    {"\033[2~", HostKeyName::Insert},
    {"\033[3~", HostKeyName::Delete},  // Insert, Delete
    {"\033[5~", HostKeyName::PageUp},
    {"\033[6~", HostKeyName::PageDown},  // PgUp, PgDn
    {"\033OM", HostKeyName::Enter},      // keypad Enter
    {"\033OP", HostKeyName::F1},
    {"\033[11~", HostKeyName::F1},  // F1
    {"\033OQ", HostKeyName::F2},
    {"\033[12~", HostKeyName::F2},  // F2
    {"\033OR", HostKeyName::F3},
    {"\033[13~", HostKeyName::F3},  // F3
    {"\033OS", HostKeyName::F4},
    {"\033[14~", HostKeyName::F4},  // F4
    {"\033[[A", HostKeyName::F1},
    {"\033[[B", HostKeyName::F2},  // F1, F2 (Linux console)
    {"\033[[C", HostKeyName::F3},
    {"\033[[D", HostKeyName::F4},  // F3, F4 (Linux console)
    {"\033[[E", HostKeyName::F5},
    {"\033[15~", HostKeyName::F5},  // F5
    {"\033[17~", HostKeyName::F6},
    {"\033[18~", HostKeyName::F7},  // F6, F7
    {"\033[19~", HostKeyName::F8},
    {"\033[20~", HostKeyName::F9},  // F8, F9
    {"\033[21~", HostKeyName::F10},
    {"\033[23~", HostKeyName::F11},  // F10, F11
    {"\033[24~", HostKeyName::F12},  // F12
};

// Bytes of a control sequence after ESC [: parameters and intermediates
// (20h-3Fh) go on, a final byte (40h-7Eh) ends it.
bool GoesOn(uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}
bool Ends(uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

HostKeyDecoder::HostKeyDecoder() = default;

bool HostKeyDecoder::AddKeyString(const char* bytes, HostKeyName name) {
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1))
        return false;
    size_t length = strlen(bytes);
    const uint8_t* text = reinterpret_cast<const uint8_t*>(bytes);
    if (length == 1 && name == HostKeyName::Backspace && (text[0] == 0x08 || text[0] == 0x7F)) {
        BackspaceByte = text[0];
        return true;
    }
    if (length < 2 || length > MaxSequence || text[0] != Esc || name == HostKeyName::None ||
        name == HostKeyName::Char || StringCount == MaxKeyStrings) {
        return false;
    }
    for (size_t i = 0; i < StringCount; ++i) {
        if (Strings[i].Length == length && memcmp(Strings[i].Bytes, text, length) == 0)
            return false;
    }
    KeyString& added = Strings[StringCount++];
    memcpy(added.Bytes, text, length);
    added.Length = static_cast<uint8_t>(length);
    added.Name = name;
    return true;
}

void HostKeyDecoder::AddCommonKeyStrings() {
    for (const CommonKey& key : CommonKeys)
        AddKeyString(key.Sequence, key.Name);
}

void HostKeyDecoder::Push(HostKeyName name, char32_t ch) {
    // Alt goes with the key that follows its ESC; bytes that are no key
    // stay one key that is none, Alt or not.
    const bool alt = AltNext && name != HostKeyName::None;
    AltNext = false;
    if (KeyCount == KeyRing)
        return;  // the caller takes keys long before
    Keys[(KeyHead + KeyCount) % KeyRing] = HostKey{name, ch, alt};
    ++KeyCount;
}

bool HostKeyDecoder::Take(HostKey& key) {
    if (KeyCount == 0)
        return false;
    key = Keys[KeyHead];
    KeyHead = (KeyHead + 1) % KeyRing;
    --KeyCount;
    return true;
}

const HostKeyDecoder::KeyString* HostKeyDecoder::ExactMatch() const {
    for (size_t i = 0; i < StringCount; ++i) {
        const KeyString& s = Strings[i];
        if (s.Length == PendingLength && memcmp(s.Bytes, Pending, PendingLength) == 0)
            return &s;
    }
    return nullptr;
}

bool HostKeyDecoder::PrefixOfLonger() const {
    for (size_t i = 0; i < StringCount; ++i) {
        const KeyString& s = Strings[i];
        if (s.Length > PendingLength && memcmp(s.Bytes, Pending, PendingLength) == 0)
            return true;
    }
    return false;
}

void HostKeyDecoder::Undecodable() {
    PendingLength = 0;
    CharacterLength = 0;
    Push(HostKeyName::None);
}

void HostKeyDecoder::Undecodable(uint8_t breaker) {
    Undecodable();
    Feed(breaker);
}

// A byte below 80h on its own.
void HostKeyDecoder::Plain(uint8_t byte) {
    switch (byte) {
    case 13: Push(HostKeyName::Enter); return;
    case 9: Push(HostKeyName::Tab); return;
    case 0x7F: Push(HostKeyName::Backspace); return;
    default: break;
    }
    if (byte == BackspaceByte) {
        Push(HostKeyName::Backspace);
    } else {
        Push(HostKeyName::Char, byte);
    }
}

// The first byte of a key: ESC may begin a sequence, C2h-F4h a UTF-8
// character; other bytes of 80h and up begin nothing valid.
void HostKeyDecoder::Start(uint8_t byte) {
    if (byte < 0x80 && byte != Esc) {
        Plain(byte);
        return;
    }
    const size_t length = byte == Esc ? 0 : Utf8Length(byte);
    if (byte != Esc && length == 0) {
        Push(HostKeyName::None);  // a continuation byte alone, or no UTF-8 at all
        return;
    }
    Pending[0] = byte;
    PendingLength = 1;
    CharacterLength = length;
}

void HostKeyDecoder::FeedUtf8(uint8_t byte) {
    const uint8_t lead = Pending[0];
    uint8_t low = 0x80, high = 0xBF;
    if (PendingLength == 1)
        Utf8SecondByteRange(lead, low, high);
    if (byte < low || byte > high) {
        Undecodable(byte);
        return;
    }
    Pending[PendingLength++] = byte;
    if (PendingLength < CharacterLength)
        return;
    char32_t glyph = lead & (0x7F >> CharacterLength);
    for (size_t i = 1; i < CharacterLength; ++i)
        glyph = glyph << 6 | (Pending[i] & 0x3F);
    PendingLength = 0;
    CharacterLength = 0;
    if (glyph < 0xA0) {
        Push(HostKeyName::None);  // a C1 control: no character
    } else {
        Push(HostKeyName::Char, glyph);  // the machine decides whether it can type it
    }
}

void HostKeyDecoder::FeedSequence(uint8_t byte) {
    if (PendingLength == MaxSequence) {  // cannot happen: long sequences are swallowed
        Undecodable(byte);
        return;
    }
    Pending[PendingLength++] = byte;
    const KeyString* exact = ExactMatch();
    const bool longer = PrefixOfLonger();
    if (longer)
        return;  // a longer key string may follow; TimeOut decides otherwise
    if (exact != nullptr) {
        PendingLength = 0;
        Push(exact->Name);
        return;
    }
    // No key string goes on with this byte: a key string the bytes before
    // it made is that key, and the byte begins anew.
    --PendingLength;
    exact = ExactMatch();
    if (exact != nullptr) {
        PendingLength = 0;
        Push(exact->Name);
        Feed(byte);
        return;
    }
    ++PendingLength;
    if (PendingLength == 2) {
        if (byte == '[' || byte == 'O')
            return;  // CSI or SS3 begun
        PendingLength = 0;
        if (AltNext) {
            // Alt and Escape, then a key of its own.
            Push(HostKeyName::Escape);
        } else {
            // Escape at once with another key: that key held with Alt.
            AltNext = true;
        }
        Feed(byte);
        return;
    }
    if (Pending[1] == '[') {
        // A control sequence of no key the machines know (Ctrl-Up, a
        // mouse report, ...): one key that is none, however long.
        if (GoesOn(byte)) {
            if (PendingLength == MaxSequence) {
                Undecodable();
                Swallowing = true;
            }
            return;
        }
        if (Ends(byte)) {
            Undecodable();
            return;
        }
    } else if (Pending[1] == 'O' && PendingLength == 3 && byte >= 0x20 && byte <= 0x7E) {
        Undecodable();  // SS3 and a key the machines do not have
        return;
    }
    // A byte that belongs to no sequence breaks the one begun.
    --PendingLength;
    Undecodable(byte);
}

void HostKeyDecoder::Feed(uint8_t byte) {
    if (Swallowing) {
        if (GoesOn(byte))
            return;
        Swallowing = false;
        if (Ends(byte))
            return;
    }
    if (PendingLength == 0) {
        Start(byte);
    } else if (CharacterLength > 0) {
        FeedUtf8(byte);
    } else {
        FeedSequence(byte);
    }
}

void HostKeyDecoder::TimeOut() {
    if (Swallowing) {
        Swallowing = false;
        return;
    }
    if (PendingLength == 0)
        return;
    if (CharacterLength == 0) {
        const KeyString* exact = ExactMatch();
        if (exact != nullptr) {
            PendingLength = 0;
            Push(exact->Name);
            return;
        }
        if (PendingLength <= 2) {
            const uint8_t second = Pending[1];
            const bool two = PendingLength == 2;
            PendingLength = 0;
            if (two && !AltNext) {
                // Alt with [ or O, which begin no sequence after all.
                AltNext = true;
                Plain(second);
                return;
            }
            // The Escape key alone (or Alt and Escape), and after Alt and
            // Escape the byte that followed.
            Push(HostKeyName::Escape);
            if (two)
                Plain(second);
            return;
        }
    }
    Undecodable();
}
