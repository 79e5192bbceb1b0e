#include "platform/host/terminal/HostTerminfo.h"

#include <string.h>

// Last: its capability macros would change the headers above.
#include <term.h>

bool TerminfoLoad(int terminal, int& reason) {
    reason = 0;
    return setupterm(nullptr, terminal, &reason) == 0;  // 0 is OK in the curses header
}

void TerminfoUnload() {
    del_curterm(cur_term);
}

const char* TerminfoFill(const char* text, int first, int second) {
    return tiparm(text, first, second);
}

const char* TerminfoString(const char* capability) {
    const char* text = tigetstr(const_cast<char*>(capability));
    if (text == nullptr || text == reinterpret_cast<const char*>(-1) || *text == '\0')
        return nullptr;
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
