// The host's key decoder: byte strings as terminals send them, in; the host
// keys that come out, including the key without a command for whatever
// cannot be decoded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal/HostKeys.h"

namespace {

using Name = HostKeyName;

struct Key {
    Name KeyName;
    char32_t Char;
    bool Alt;
    bool operator==(const Key& other) const {
        return KeyName == other.KeyName && (KeyName != Name::Char || Char == other.Char) &&
               Alt == other.Alt;
    }
};

std::ostream& operator<<(std::ostream& out, const Key& key) {
    out << (key.Alt ? "Alt key " : "key ") << static_cast<int>(key.KeyName);
    if (key.KeyName == Name::Char)
        out << " char " << static_cast<int>(key.Char);
    return out;
}

Key K(Name name) {
    return Key{name, 0, false};
}
Key C(char32_t ch) {
    return Key{Name::Char, ch, false};
}
// The key held with Alt.
Key Alt(Key key) {
    key.Alt = true;
    return key;
}
const Key None = K(Name::None);

// Feeds the bytes (then, if asked, lets the escape time run out) and takes
// every key that came out.
std::vector<Key> Decode(HostKeyDecoder& decoder, const std::string& bytes, bool timeOut) {
    for (char byte : bytes)
        decoder.Feed(static_cast<uint8_t>(byte));
    if (timeOut)
        decoder.TimeOut();
    std::vector<Key> keys;
    HostKey key;
    while (decoder.Take(key))
        keys.push_back(Key{key.Name, key.Char, key.Alt});
    return keys;
}

std::vector<Key> Decode(const std::string& bytes, bool timeOut = false) {
    HostKeyDecoder decoder;
    decoder.AddCommonKeyStrings();
    return Decode(decoder, bytes, timeOut);
}

struct Case {
    const char* What;
    std::string Bytes;
    std::vector<Key> Keys;
};

}  // namespace

TEST(HostKeyDecoder, BytesAndSequencesBecomeKeys) {
    const Case cases[] = {
        {"letters and digits", "q1 ~", {C('q'), C('1'), C(' '), C('~')}},
        {"Enter, Tab, DEL", "\r\t\x7f", {K(Name::Enter), K(Name::Tab), K(Name::Backspace)}},
        {"Ctrl keys are bytes",
         std::string("\x03\x1a\x1c\x08\n\0", 6),
         {C(3), C(26), C(28), C(8), C(10), C(0)}},
        {"arrows, normal and application",
         "\x1b[A\x1bOB\x1b[C\x1bOD",
         {K(Name::Up), K(Name::Down), K(Name::Right), K(Name::Left)}},
        {"Shift-Up and Shift-Down", "\x1b[1;2A\x1b[b", {K(Name::ShiftUp), K(Name::ShiftDown)}},
        {"Home and End, four ways",
         "\x1b[H\x1bOF\x1b[1~\x1b[8~",
         {K(Name::Home), K(Name::End), K(Name::Home), K(Name::End)}},
        {"the editing keys",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {K(Name::Insert), K(Name::Delete), K(Name::PageUp), K(Name::PageDown)}},
        {"keypad Enter", "\x1bOM", {K(Name::Enter)}},
        {"function keys",
         "\x1bOP\x1b[[E\x1b[17~\x1b[24~",
         {K(Name::F1), K(Name::F5), K(Name::F6), K(Name::F12)}},
        {"UTF-8 characters", "\xc3\xa9\xe2\x95\x9f", {C(U'\u00E9'), C(U'\u255F')}},
        {"a character no code page 437 has", "\xe2\x82\xac", {C(U'\u20AC')}},
        {"the ends of the ranges of continuation bytes",
         "\xc3\x80\xe0\xa0\x80\xed\x9f\xbf",
         {C(U'\u00C0'), C(U'\u0800'), C(U'\uD7FF')}},
        {"the first and last characters of each length and lead",
         "\xc3\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbd",
         {C(U'\u00C0'), C(U'\u07FF'), C(U'\u0800'), C(U'\uD7FF'), C(U'\uFFFD'), C(U'\U00010000'),
          C(U'\U0010FFFD')}},
        {"a C1 control in UTF-8", "\xc2\x9b", {None}},
        {"the first character past the C1 controls", "\xc2\xa0", {C(U'\u00A0')}},
        // Bytes that are no UTF-8: each ends as no key, and what follows is read afresh.
        {"a lone Latin-1 byte, then Up", "\xe9\x1b[A", {None, K(Name::Up)}},
        {"a cut character, then a letter", "\xe9q", {None, C('q')}},
        {"stray continuation bytes", "\x80\xbf", {None, None}},
        {"a lead and a byte past the continuations", "\xc3\xc0", {None, None}},
        {"an overlong NUL", "\xc0\x80", {None, None}},
        {"a surrogate", "\xed\xa0\x80", {None, None, None}},
        {"a last byte past BFh", "\xe2\x82\xc0", {None, None}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {None, None, None, None}},
        {"bytes no UTF-8 has", "\xf8\xff\xfe", {None, None, None}},
        // Sequences of keys the machines do not know are one such key each;
        // their final bytes never pose as letters with a command.
        {"Ctrl-Left", "\x1b[1;5D", {None}},
        {"Ctrl-PgDn, then q", "\x1b[6;5~q", {None, C('q')}},
        {"parameters and intermediates from blank to ?, final @", "\x1b[? 1@q", {None, C('q')}},
        {"an SS3 key the machines lack", "\x1bOx", {None}},
        {"SS3 and a blank, then q", "\x1bO q", {None, C('q')}},
        {"a sequence broken by another", "\x1b[1;\x1b[B", {None, K(Name::Down)}},
        {"a sequence broken by a control byte", "\x1b[2\r", {None, K(Name::Enter)}},
        {"an endless sequence", "\x1b[" + std::string(500, '1') + "Dq", {None, C('q')}},
        // Escape at once with another key is that key held with Alt.
        {"Escape, Escape, Up", "\x1b\x1b\x1b[A", {Alt(K(Name::Escape)), K(Name::Up)}},
        {"Escape and a letter", "\x1bq", {Alt(C('q'))}},
        {"Escape and a glyph", "\x1b\xc3\xa9", {Alt(C(U'\u00E9'))}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.What;
}

TEST(HostKeyDecoder, TheEscapeTimeDecidesWhatIsUnfinished) {
    const Case cases[] = {
        {"a lone Escape", "\x1b", {K(Name::Escape)}},
        {"Escape and [: Alt-[", "\x1b[", {Alt(C('['))}},
        {"Escape and O: Alt-O", "\x1bO", {Alt(C('O'))}},
        {"two Escapes: Alt-Escape", "\x1b\x1b", {Alt(K(Name::Escape))}},
        {"Escape, Escape and [", "\x1b\x1b[", {Alt(K(Name::Escape)), C('[')}},
        {"an unfinished sequence", "\x1b[1;", {None}},
        {"a prefix of two key strings", "\x1b[1", {None}},
        {"an unfinished character", "\xe2\x95", {None}},
        {"a longer sequence cut short", "\x1b[" + std::string(20, '2'), {None}},
    };
    for (const Case& c : cases) {
        HostKeyDecoder decoder;
        decoder.AddCommonKeyStrings();
        EXPECT_TRUE(Decode(decoder, c.Bytes, false).empty())
            << c.What << ": nothing before the time";
        EXPECT_TRUE(decoder.Waiting()) << c.What;
        EXPECT_EQ(Decode(decoder, "", true), c.Keys) << c.What;
        EXPECT_FALSE(decoder.Waiting()) << c.What;
        EXPECT_EQ(Decode(decoder, "\x1b[A", false), std::vector<Key>{K(Name::Up)}) << c.What;
    }
}

TEST(HostKeyDecoder, TheTerminalsOwnStringsComeFirst) {
    HostKeyDecoder decoder;
    EXPECT_TRUE(decoder.AddKeyString("\x1b[1~", Name::End));     // differs from the common Home
    EXPECT_TRUE(decoder.AddKeyString("\x1bOx", Name::F5));       // a string that is a prefix...
    EXPECT_TRUE(decoder.AddKeyString("\x1bOxy", Name::F6));      // ...of another
    EXPECT_TRUE(decoder.AddKeyString("\x1b\x1b", Name::F7));     // not a control sequence at all
    EXPECT_TRUE(decoder.AddKeyString("\x08", Name::Backspace));  // a one-byte Backspace
    EXPECT_FALSE(decoder.AddKeyString("\x1b[1~", Name::Home))
        << "the first string for a sequence wins";
    EXPECT_FALSE(decoder.AddKeyString(nullptr, Name::Up));
    EXPECT_FALSE(decoder.AddKeyString(reinterpret_cast<const char*>(-1), Name::Up));
    EXPECT_FALSE(decoder.AddKeyString("", Name::Up));
    EXPECT_FALSE(decoder.AddKeyString("\x1b", Name::Up));
    EXPECT_FALSE(decoder.AddKeyString("k", Name::Up));
    EXPECT_FALSE(decoder.AddKeyString(std::string(40, '\x1b').c_str(), Name::Up));
    EXPECT_FALSE(decoder.AddKeyString("\x1b[Z", Name::Char)) << "a character is no key string";
    EXPECT_FALSE(decoder.AddKeyString("\x1b[Y", Name::None));
    decoder.AddCommonKeyStrings();

    EXPECT_EQ(Decode(decoder, "\x1b[1~", false), std::vector<Key>{K(Name::End)});
    EXPECT_EQ(Decode(decoder, "\x1bOxy", false), std::vector<Key>{K(Name::F6)});
    EXPECT_EQ(Decode(decoder, "\x1bOxq", false), (std::vector<Key>{K(Name::F5), C('q')}));
    EXPECT_EQ(Decode(decoder, "\x1bOx", true), std::vector<Key>{K(Name::F5)});
    EXPECT_EQ(Decode(decoder, "\x1b\x1b\x1b[A", false),
              (std::vector<Key>{K(Name::F7), K(Name::Up)}));
    EXPECT_EQ(Decode(decoder, "\x08\x7f", false),
              (std::vector<Key>{K(Name::Backspace), K(Name::Backspace)}));
}

TEST(HostKeyDecoder, EscapeAtOnceWithAKeyIsThatKeyWithAlt) {
    const Case cases[] = {
        {"Alt and letters of either case",
         "\x1bq\x1bQ\x1b?",
         {Alt(C('q')), Alt(C('Q')), Alt(C('?'))}},
        {"Alt and a blank", "\x1b ", {Alt(C(' '))}},
        {"Alt and Enter, Tab, Backspace",
         "\x1b\r\x1b\t\x1b\x7f",
         {Alt(K(Name::Enter)), Alt(K(Name::Tab)), Alt(K(Name::Backspace))}},
        {"Ctrl and Alt with a letter", "\x1b\x18", {Alt(C(24))}},
        {"Alt and a letter twice, then a letter",
         "\x1bq\x1bqq",
         {Alt(C('q')), Alt(C('q')), C('q')}},
        // The prefix ESC before a key's own sequence (rxvt, the Linux console).
        {"Alt and Up", "\x1b\x1b[A", {Alt(K(Name::Up))}},
        {"Alt and F1", "\x1b\x1bOP", {Alt(K(Name::F1))}},
        {"Alt and PgDn, then q", "\x1b\x1b[6~q", {Alt(K(Name::PageDown)), C('q')}},
        {"Alt and Escape, then a letter", "\x1b\x1bq", {Alt(K(Name::Escape)), C('q')}},
        // Bytes that are no key stay one key that is none, Alt or not.
        {"Alt and a sequence of no key", "\x1b\x1b[1;5D", {None}},
        {"Alt and a byte that is no UTF-8, then q", "\x1b\xe9q", {None, C('q')}},
        {"Alt and a cut character", "\x1b\xc3q", {None, C('q')}},
        {"Alt and a character no code page 437 has", "\x1b\xe2\x82\xac", {Alt(C(U'\u20AC'))}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.What;

    // Escape and a key that comes after the escape time are two keys.
    HostKeyDecoder decoder;
    decoder.AddCommonKeyStrings();
    EXPECT_EQ(Decode(decoder, "\x1b", true), std::vector<Key>{K(Name::Escape)});
    EXPECT_EQ(Decode(decoder, "q", false), std::vector<Key>{C('q')});
    EXPECT_EQ(Decode(decoder, "\x1b\x1b", true), std::vector<Key>{Alt(K(Name::Escape))});
    EXPECT_EQ(Decode(decoder, "\x1b[A", false), std::vector<Key>{K(Name::Up)})
        << "no Alt is left over";

    // The terminal's own key strings that begin with ESC and a printable byte
    // stay those keys.
    HostKeyDecoder own;
    EXPECT_TRUE(own.AddKeyString("\x1bW", Name::Up));
    EXPECT_TRUE(own.AddKeyString("\x1bOx", Name::F5));
    own.AddCommonKeyStrings();
    EXPECT_EQ(Decode(own, "\x1bW\x1bZ", false), (std::vector<Key>{K(Name::Up), Alt(C('Z'))}));
    EXPECT_EQ(Decode(own, "\x1b\x1bOx", true), std::vector<Key>{Alt(K(Name::F5))});
}

TEST(HostKeyDecoder, KeyStringsDecodeInWhateverOrderTheyCame) {
    // The terminal's strings, given out of their bytes' order: a longer one
    // before the string it begins with, one with a byte of 80h and up, one
    // among the common control sequences.
    HostKeyDecoder decoder;
    EXPECT_TRUE(decoder.AddKeyString("\x1bOxy", Name::F6));
    EXPECT_TRUE(decoder.AddKeyString("\x1bOx", Name::F5));
    EXPECT_TRUE(decoder.AddKeyString("\x1b[\xc0", Name::F8));
    EXPECT_TRUE(decoder.AddKeyString("\x1b[1;5D", Name::F9));
    EXPECT_TRUE(decoder.AddKeyString("\x1bOz~", Name::F10));
    EXPECT_FALSE(decoder.AddKeyString("\x1bOx", Name::F7))
        << "the first string for a sequence wins";
    decoder.AddCommonKeyStrings();
    const Case cases[] = {
        {"the longer string", "\x1bOxy", {K(Name::F6)}},
        {"the shorter string, then a letter", "\x1bOxq", {K(Name::F5), C('q')}},
        {"a string with a high byte", "\x1b[\xc0", {K(Name::F8)}},
        {"a string among the control sequences", "\x1b[1;5D", {K(Name::F9)}},
        {"common keys on either side of them",
         "\x1bOP\x1b[A\x1b[1;2A\x1b[24~\x1bOS",
         {K(Name::F1), K(Name::Up), K(Name::ShiftUp), K(Name::F12), K(Name::F4)}},
        // Past ESC O and a letter only a key string goes on: a byte that
        // does not is a key of its own.
        {"a string cut short after ESC O and a letter", "\x1bOzq", {None, C('q')}},
        {"a control sequence cut short by a letter", "\x1b[1;5q", {None}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(decoder, c.Bytes, false), c.Keys) << c.What;
}

TEST(HostKeyDecoder, TheEscapeTimeCutsTheTerminalsStringsShort) {
    // Strings that ESC and one byte begin, where no common key's does: when
    // the time runs out after those two bytes, they are ESC at once with
    // that byte, as without the string.
    HostKeyDecoder decoder;
    EXPECT_TRUE(decoder.AddKeyString("\x1b\x1bX", Name::F7));
    EXPECT_TRUE(decoder.AddKeyString("\x1b\xc3\xa9", Name::F8));
    EXPECT_TRUE(decoder.AddKeyString("\x1b\x9bZ", Name::F9));
    EXPECT_TRUE(decoder.AddKeyString("\x1b\x80Z", Name::F6));
    EXPECT_TRUE(decoder.AddKeyString("\x1bW~", Name::F10));
    EXPECT_TRUE(decoder.AddKeyString("\x1bOxy", Name::F11));
    decoder.AddCommonKeyStrings();
    const Case cases[] = {
        {"Escape and Escape: Alt-Escape", "\x1b\x1b", {Alt(K(Name::Escape))}},
        {"Escape and a letter: Alt with it", "\x1bW", {Alt(C('W'))}},
        {"Escape and a cut character", "\x1b\xc3", {None}},
        {"Escape and a C1 control byte", "\x1b\x9b", {None}},
        {"Escape and the byte 80h", "\x1b\x80", {None}},
        {"Escape, O and a letter a string goes on from", "\x1bOx", {None}},
        {"the whole strings",
         "\x1b\x1bX\x1b\xc3\xa9\x1bW~",
         {K(Name::F7), K(Name::F8), K(Name::F10)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(decoder, c.Bytes, true), c.Keys) << c.What;
        EXPECT_FALSE(decoder.Waiting()) << c.What;
    }
}
