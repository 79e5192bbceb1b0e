// Whether the real terminal can show the emulated screen, checked before the
// host takes it, so that a refusal can say what is wrong.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/host/terminal/HostTerminalParts.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "platform/host/terminal/HostUtf8.h"

namespace {

// How long an outside text in a message may grow once made visible.
constexpr size_t ShownSize = 96;

// The length of the UTF-8 character at text that is no control, 0 when the
// bytes there are no such character: a C1 control (U+0080 to U+009F), an
// overlong form, a surrogate, past U+10FFFF, or cut short.
size_t PrintableUtf8Length(const unsigned char* text) {
    const unsigned char lead = text[0];
    const size_t length = Utf8Length(lead);
    if (length == 0)
        return 0;
    uint8_t low = 0x80, high = 0xBF;
    Utf8SecondByteRange(lead, low, high);
    if (lead == 0xC2)
        low = 0xA0;  // C2 80 to C2 9F are the C1 controls
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

const char* HostVisibleText(const char* text, char* out, size_t size) {
    if (size == 0)
        return out;
    static const char Dots[] = "...";
    const size_t room = size - 1;
    size_t used = 0;
    size_t cut = 0;  // the end of the last piece after which the dots still fit
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    while (*at != '\0') {
        char piece[5];
        size_t length = 0;
        const unsigned char byte = *at;
        const size_t character = byte >= 0x80 ? PrintableUtf8Length(at) : 0;
        const size_t taken = character > 0 ? character : 1;
        const char* named = nullptr;
        switch (byte) {
        case 0x1B: named = "\\e"; break;
        case '\a': named = "\\a"; break;
        case '\b': named = "\\b"; break;
        case '\t': named = "\\t"; break;
        case '\n': named = "\\n"; break;
        case '\v': named = "\\v"; break;
        case '\f': named = "\\f"; break;
        case '\r': named = "\\r"; break;
        case '\\': named = "\\\\"; break;
        default: break;
        }
        if (named != nullptr) {
            length = 2;
            memcpy(piece, named, length);
        } else if (byte >= 0x20 && byte < 0x7F) {
            piece[0] = static_cast<char>(byte);
            length = 1;
        } else if (character > 0) {
            memcpy(piece, at, character);
            length = character;
        } else {
            length = static_cast<size_t>(snprintf(piece, sizeof piece, "\\x%02x", byte));
        }
        if (used + length > room) {
            // Not all of it fits: the text ends after the last piece that
            // leaves room for the dots, and the dots say so.
            used = cut;
            if (used + 3 <= room) {
                memcpy(out + used, Dots, 3);
                used += 3;
            }
            break;
        }
        memcpy(out + used, piece, length);
        used += length;
        if (used + 3 <= room)
            cut = used;
        at += taken;
    }
    out[used] = '\0';
    return out;
}

bool HostSizeUsable(long reportedRows, long reportedColumns, long describedRows,
                    long describedColumns, const char* linesVariable, const char* columnsVariable,
                    char* why, size_t size) {
    // The size the terminal reports is the size, as the screen measures it;
    // only a terminal that reports none is taken at its description's size,
    // which the terminfo library takes from LINES and COLUMNS where they are
    // numbers (as strtol reads them in any base).
    const bool reported = reportedRows > 0 && reportedColumns > 0;
    const struct {
        const char* Variable;
        const char* Value;
        const char* What;
        long Used;
    } sides[] = {
        {"LINES", linesVariable, "rows", reported ? reportedRows : describedRows},
        {"COLUMNS", columnsVariable, "columns", reported ? reportedColumns : describedColumns},
    };
    for (const auto& side : sides) {
        if (side.Used <= HostLargestSide)
            continue;
        if (reported) {
            snprintf(why, size, "the terminal has %ld %s, more than the %d this program can show",
                     side.Used, side.What, HostLargestSide);
            return false;
        }
        long asked = -1;
        if (side.Value != nullptr && *side.Value != '\0') {
            errno = 0;
            char* end = nullptr;
            asked = strtol(side.Value, &end, 0);
            if (errno == ERANGE || *end != '\0')
                asked = -1;
        }
        if (asked == side.Used) {
            char shown[ShownSize];
            snprintf(why, size, "%s=%s asks for more %s than the %d this program can show",
                     side.Variable, HostVisibleText(side.Value, shown, sizeof shown), side.What,
                     HostLargestSide);
        } else {
            snprintf(why, size,
                     "the terminal's description gives %ld %s, more than the %d this program "
                     "can show",
                     side.Used, side.What, HostLargestSide);
        }
        return false;
    }
    return true;
}

bool HostStackUsable(size_t needed, char* why, size_t size) {
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY ||
        stack.rlim_cur >= needed) {
        return true;
    }
    // The main stack grows on demand up to the soft limit in force at the
    // time, so raising it now is enough.
    if (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= needed) {
        stack.rlim_cur = needed;
        if (setrlimit(RLIMIT_STACK, &stack) == 0)
            return true;
    }
    snprintf(why, size, "the stack limit (ulimit -s) is %lu KiB; viewing needs %zu KiB",
             static_cast<unsigned long>(stack.rlim_cur / 1024), needed / 1024);
    return false;
}

bool HostTerminalUsable(int terminal, char* why, size_t size) {
    const char* type = getenv("TERM");
    if (type == nullptr || *type == '\0') {
        snprintf(why, size, "TERM is not set, so the terminal's type is unknown");
        return false;
    }
    char shown[ShownSize];
    HostVisibleText(type, shown, sizeof shown);
    int result = 0;
    if (!TerminfoLoad(terminal, result)) {
        // The description is a file to open: with no descriptor left, the
        // type is not at fault.
        int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (probe < 0) {
            snprintf(why, size, "cannot read terminal type '%s': %s", shown, strerror(errno));
            return false;
        }
        close(probe);
        if (result == -1) {
            snprintf(why, size, "no terminal descriptions (terminfo) can be found for TERM=%s",
                     shown);
        } else {
            snprintf(why, size, "the terminal type '%s' is not known", shown);
        }
        return false;
    }
    if (TerminfoString("cup") == nullptr) {
        snprintf(why, size, "the terminal type '%s' has no cursor addressing (cup)", shown);
        TerminfoUnload();
        return false;
    }
    struct winsize window;
    memset(&window, 0, sizeof window);
    ioctl(terminal, TIOCGWINSZ, &window);
    if (!HostSizeUsable(window.ws_row, window.ws_col, TerminfoNumber("lines"),
                        TerminfoNumber("cols"), getenv("LINES"), getenv("COLUMNS"), why, size)) {
        TerminfoUnload();
        return false;
    }
    return true;  // the description stays loaded: the host draws and decodes keys with it
}
