// The terminal's control strings: read from its terminfo entry, and filled
// in with their numbers (kept, since a screen asks for the same few again and
// again).
#include <string.h>

#include "platform/host/terminal/HostScreenParts.h"
#include "platform/host/terminal/HostTerminfo.h"

namespace {

// A control string with its numbers filled in. Filling in works through the
// string's little stack language each time, and a screen asks again and
// again for the same few (the bottom row's address, the status row's, the
// region of every row but the last), so the strings made are kept, a few
// per number, until another takes their place.
struct FilledString {
    const char* Capability;
    int First, Second;
    char Text[28];  // empty: none kept here
};
FilledString FilledStrings[64];

}  // namespace

const char* Filled(const char* capability, int first, int second) {
    unsigned index = (static_cast<unsigned>(first) * 31u + static_cast<unsigned>(second) * 7u +
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(capability) >> 3)) %
                     64u;
    FilledString& kept = FilledStrings[index];
    if (kept.Capability == capability && kept.First == first && kept.Second == second &&
        kept.Text[0] != '\0') {
        return kept.Text;
    }
    const char* text = TerminfoFill(capability, first, second);
    if (text == nullptr)
        return nullptr;
    size_t length = strlen(text);
    if (length == 0 || length >= sizeof kept.Text)
        return text;  // too long to keep: made each time
    memcpy(kept.Text, text, length + 1);
    kept.Capability = capability;
    kept.First = first;
    kept.Second = second;
    return kept.Text;
}

void ForgetFilledStrings() {
    memset(FilledStrings, 0, sizeof FilledStrings);
}

HostScreenStrings HostScreenStringsOfTerminal() {
    auto text = TerminfoString;
    HostScreenStrings strings = {};
    strings.CursorAddress = text("cup");
    strings.CursorHome = text("home");
    strings.ClearScreen = text("clear");
    strings.ClearToEnd = text("el");
    strings.ScrollRegion = text("csr");
    strings.ScrollForward = text("ind");
    strings.ScrollReverse = text("ri");
    strings.CursorDown = text("cud1");
    strings.CarriageReturn = text("cr");
    strings.ColumnAddress = text("hpa");
    strings.EnterReverse = text("rev");
    strings.ExitAttributes = text("sgr0");
    strings.CursorInvisible = text("civis");
    strings.CursorNormal = text("cnorm");
    strings.Bell = text("bel");
    strings.CursorLeft = text("cub1");
    strings.ScrollForwardBy = text("indn");
    strings.ScrollReverseBy = text("rin");
    strings.InsertLine = text("il1");
    strings.InsertLines = text("il");
    strings.DeleteLine = text("dl1");
    strings.DeleteLines = text("dl");
    strings.InsertCharacter = text("ich1");
    strings.InsertCharacters = text("ich");
    strings.EnterInsert = text("smir");
    strings.ExitInsert = text("rmir");
    strings.MarginsOff = text("rmam");
    strings.MarginsOn = text("smam");
    strings.EnableCharacterSets = text("enacs");
    strings.EnterAlternateSet = text("smacs");
    strings.ExitAlternateSet = text("rmacs");
    strings.AutoMargins = TerminfoFlag("am");
    strings.WrapGlitch = TerminfoFlag("xenl");
    return strings;
}
