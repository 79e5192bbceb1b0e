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

// The order the key strings are kept in: byte by byte, a string before the
// longer ones it begins.
int Compare(const uint8_t* bytes, size_t length, const uint8_t* other, size_t otherLength) {
    const int order = memcmp(bytes, other, length < otherLength ? length : otherLength);
    if (order != 0)
        return order;
    return length < otherLength ? -1 : length > otherLength ? 1 : 0;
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
    size_t at = 0;
    int order = -1;
    while (at < StringCount &&
           (order = Compare(Strings[at].Bytes, Strings[at].Length, text, length)) < 0) {
        ++at;
    }
    if (at < StringCount && order == 0)
        return false;
    memmove(&Strings[at + 1], &Strings[at], (StringCount - at) * sizeof(KeyString));
    ++StringCount;
    KeyString& added = Strings[at];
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
    const bool alt = Alt && name != HostKeyName::None;
    Alt = false;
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

void HostKeyDecoder::Finish(HostKeyName name, char32_t ch) {
    Now = State::Ground;
    Push(name, ch);
}

// The Alt rule, for an ESC that came at once with a key of its own: that key
// is held with Alt; but after an ESC that gave Alt already, this ESC is Alt
// and Escape, and the key comes on its own.
void HostKeyDecoder::EscapeAtOnce() {
    if (Alt) {
        Push(HostKeyName::Escape);
    } else {
        Alt = true;
    }
}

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

// A byte after ESC that began only a key string and then nothing: ESC again
// is the Escape key, a byte of 80h and up alone is no UTF-8 character.
void HostKeyDecoder::Alone(uint8_t byte) {
    if (byte == Esc) {
        Push(HostKeyName::Escape);
    } else if (byte >= 0x80) {
        Push(HostKeyName::None);
    } else {
        Plain(byte);
    }
}

// The first byte of a key: ESC may begin a sequence, C2h-F4h a UTF-8
// character; other bytes of 80h and up begin nothing valid.
void HostKeyDecoder::Begin(uint8_t byte) {
    if (byte == Esc) {
        Now = State::Escape;
        SequenceLength = 1;
        RunStart = 0;  // every key string begins with ESC
        RunEnd = static_cast<uint8_t>(StringCount);
        return;
    }
    if (byte < 0x80) {
        Plain(byte);
        return;
    }
    const size_t length = Utf8Length(byte);
    if (length == 0) {
        Push(HostKeyName::None);  // a continuation byte alone, or no UTF-8 at all
        return;
    }
    Now = State::Character;
    Glyph = byte & (0x7F >> length);
    ToCome = static_cast<uint8_t>(length - 1);
    Utf8SecondByteRange(byte, Low, High);
}

void HostKeyDecoder::FeedCharacter(uint8_t byte) {
    if (byte < Low || byte > High) {
        // The character is cut: no key, and the byte begins anew.
        Finish(HostKeyName::None);
        Begin(byte);
        return;
    }
    Glyph = Glyph << 6 | (byte & 0x3F);
    Low = 0x80;
    High = 0xBF;
    if (--ToCome > 0)
        return;
    if (Glyph < 0xA0) {
        Finish(HostKeyName::None);  // a C1 control: no character
    } else {
        Finish(HostKeyName::Char, Glyph);  // the machine decides whether it can type it
    }
}

void HostKeyDecoder::FeedSwallowed(uint8_t byte) {
    if (GoesOn(byte))
        return;
    Now = State::Ground;
    if (!Ends(byte))
        Begin(byte);
}

void HostKeyDecoder::Narrow(uint8_t byte) {
    const size_t at = SequenceLength;  // where the byte stands in the strings of the run
    size_t start = RunStart;
    while (start < RunEnd && (Strings[start].Length <= at || Strings[start].Bytes[at] < byte))
        ++start;
    size_t end = start;
    while (end < RunEnd && Strings[end].Bytes[at] == byte)
        ++end;
    RunStart = static_cast<uint8_t>(start);
    RunEnd = static_cast<uint8_t>(end);
    ++SequenceLength;
}

void HostKeyDecoder::FeedSequence(uint8_t byte) {
    const State was = Now;
    const bool named = NamesKey();
    const HostKeyName before = named ? Strings[RunStart].Name : HostKeyName::None;
    Narrow(byte);
    if (was == State::Escape) {
        Second = byte;
        Now = byte == '['   ? State::ControlSequence
              : byte == 'O' ? State::Ss3
                            : State::KeyStringOnly;
    } else if (was == State::Ss3) {
        Now = State::KeyStringOnly;  // past ESC O and a letter only a key string goes on
    }
    if (BeginsLonger())
        return;  // a longer key string may follow; TimeOut decides otherwise
    if (NamesKey()) {
        Finish(Strings[RunStart].Name);
        return;
    }
    if (named) {
        // No key string goes on with this byte: the one the bytes before it
        // made is that key, and the byte begins anew.
        Finish(before);
        Begin(byte);
        return;
    }
    OffTheStrings(was, byte);
}

void HostKeyDecoder::OffTheStrings(State was, uint8_t byte) {
    if (was == State::Escape) {
        if (Now == State::KeyStringOnly) {
            // Escape at once with another key: that key held with Alt.
            Now = State::Ground;
            EscapeAtOnce();
            Begin(byte);
        }
        return;  // CSI or SS3 begun
    }
    if (was == State::ControlSequence) {
        // A control sequence of no key the machines know (Ctrl-Up, a mouse
        // report, ...): one key that is none, however long.
        if (GoesOn(byte)) {
            if (SequenceLength == MaxSequence) {
                Finish(HostKeyName::None);
                Now = State::Swallowing;
            }
            return;
        }
        if (Ends(byte)) {
            Finish(HostKeyName::None);
            return;
        }
    } else if (was == State::Ss3 && byte >= 0x20 && byte <= 0x7E) {
        Finish(HostKeyName::None);  // SS3 and a key the machines do not have
        return;
    }
    // A byte that belongs to no sequence breaks the one begun.
    Finish(HostKeyName::None);
    Begin(byte);
}

void HostKeyDecoder::Feed(uint8_t byte) {
    switch (Now) {
    case State::Ground: Begin(byte); return;
    case State::Escape:
    case State::ControlSequence:
    case State::Ss3:
    case State::KeyStringOnly: FeedSequence(byte); return;
    case State::Character: FeedCharacter(byte); return;
    case State::Swallowing: FeedSwallowed(byte); return;
    }
}

void HostKeyDecoder::TimeOut() {
    switch (Now) {
    case State::Ground: return;
    case State::Swallowing: Now = State::Ground; return;
    case State::Character: Finish(HostKeyName::None); return;
    case State::Escape:
        // The Escape key alone (Alt and Escape after another ESC).
        Finish(HostKeyName::Escape);
        return;
    case State::ControlSequence:
    case State::Ss3:
    case State::KeyStringOnly:
        if (NamesKey()) {
            Finish(Strings[RunStart].Name);
        } else if (SequenceLength == 2) {
            // ESC and a byte that began no sequence after all: the byte
            // as a key on its own, with the Alt of the ESC (Alt-[, Alt-O).
            Now = State::Ground;
            EscapeAtOnce();
            Alone(Second);
        } else {
            Finish(HostKeyName::None);
        }
        return;
    }
}
