#include "platform/host/terminal/HostTerminfo.h"

#include <string.h>

// Last: its capability macros would change the headers above.
#include <term.h>

namespace {

// The screen is drawn in UTF-8, where a C1 control (80h to 9Fh) is no byte
// of its own: sent raw beside the glyphs' bytes, it garbles them. An entry
// written with C1 controls (the 8-bit entries such as vt220-8bit, CSI as
// 9Bh) has each string with one given in its 7-bit form instead, ESC and
// the byte less 40h, which means the same to every terminal of its kind.
// The forms are made once per string and kept here while the entry is
// loaded.
struct SevenBitForm {
    const char* Original;
    const char* Form;
};
struct SevenBitForms {
    SevenBitForm Forms[96] = {};
    size_t FormCount = 0;
    char FormBytes[8192] = {};
    size_t FormBytesUsed = 0;
};

SevenBitForms Kept;

bool IsC1(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

// The 7-bit form of a string that holds C1 controls; nullptr when there is
// no room left for it (the capability is then taken as absent).
bool IsFormOf(const char* form, const char* text) {
    for (; *text != '\0'; ++text) {
        const unsigned char byte = static_cast<unsigned char>(*text);
        if (IsC1(byte)) {
            if (form[0] != '\033' || form[1] != static_cast<char>(byte - 0x40))
                return false;
            form += 2;
        } else if (*form++ != *text) {
            return false;
        }
    }
    return *form == '\0';
}

const char* SevenBitFormOf(const char* text) {
    // Kept by the string they were made from, and checked against it: an
    // entry loaded in its place may hold another string at the same address.
    for (size_t i = 0; i < Kept.FormCount; ++i) {
        if (Kept.Forms[i].Original == text && IsFormOf(Kept.Forms[i].Form, text))
            return Kept.Forms[i].Form;
    }
    size_t length = 0;
    for (const char* p = text; *p != '\0'; ++p)
        length += IsC1(static_cast<unsigned char>(*p)) ? 2 : 1;
    if (Kept.FormCount == sizeof Kept.Forms / sizeof Kept.Forms[0] ||
        length + 1 > sizeof Kept.FormBytes - Kept.FormBytesUsed)
        return nullptr;
    char* form = Kept.FormBytes + Kept.FormBytesUsed;
    char* out = form;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (IsC1(byte)) {
            *out++ = '\033';
            *out++ = static_cast<char>(byte - 0x40);
        } else {
            *out++ = *p;
        }
    }
    *out = '\0';
    Kept.FormBytesUsed += length + 1;
    Kept.Forms[Kept.FormCount++] = SevenBitForm{text, form};
    return form;
}

void ForgetForms() {
    Kept.FormCount = 0;
    Kept.FormBytesUsed = 0;
}

}  // namespace

bool TerminfoLoad(int terminal, int& reason) {
    reason = 0;
    ForgetForms();
    return setupterm(nullptr, terminal, &reason) == 0;  // 0 is OK in the curses header
}

void TerminfoUnload() {
    ForgetForms();
    del_curterm(cur_term);
}

const char* TerminfoFill(const char* text, int first, int second) {
    return tiparm(text, first, second);
}

const char* TerminfoString(const char* capability) {
    const char* text = tigetstr(const_cast<char*>(capability));
    if (text == nullptr || text == reinterpret_cast<const char*>(-1) || *text == '\0')
        return nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsC1(static_cast<unsigned char>(*p)))
            return SevenBitFormOf(text);
    }
    return text;
}

bool TerminfoFlag(const char* capability) {
    return tigetflag(const_cast<char*>(capability)) > 0;
}

int TerminfoNumber(const char* capability) {
    int number = tigetnum(const_cast<char*>(capability));
    return number > 0 ? number : 0;
}

const char* PaddingMark(const char* text, const char*& after) {
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] != '$' || p[1] != '<')
            continue;
        const char* close = strchr(p, '>');
        if (close == nullptr)
            break;
        after = close + 1;
        return p;
    }
    const char* end = text + strlen(text);
    after = end;
    return end;
}

void ControlBytes::Add(const char* text) {
    if (text == nullptr)
        return;
    while (*text != '\0') {
        const char* after = nullptr;
        const char* mark = PaddingMark(text, after);
        size_t part = static_cast<size_t>(mark - text);
        if (part > sizeof Bytes - Length)
            part = sizeof Bytes - Length;
        memcpy(Bytes + Length, text, part);
        Length += part;
        text = after;
    }
}

void ControlBytes::AddCapability(const char* capability) {
    Add(TerminfoString(capability));
}

void ControlBytes::AddCapability(const char* capability, int first, int second) {
    const char* text = TerminfoString(capability);
    if (text != nullptr)
        Add(TerminfoFill(text, first, second));
}
