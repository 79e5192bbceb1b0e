// Whether the real terminal can show the emulated screen, checked before the
// host takes it, so that a refusal can say what is wrong.

#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include "platform/host/HostTerminalParts.h"

bool HostSizeUsable(long reportedRows, long reportedColumns, const char* linesVariable,
                    const char* columnsVariable, char* why, size_t size) {
    const struct {
        const char* Variable;
        const char* Value;
        const char* What;
        long Reported;
    } sides[] = {
        {"LINES", linesVariable, "rows", reportedRows},
        {"COLUMNS", columnsVariable, "columns", reportedColumns},
    };
    for (const auto& side : sides) {
        if (side.Value != nullptr && *side.Value != '\0') {
            errno = 0;
            char* end = nullptr;
            long value = strtol(side.Value, &end, 10);
            if (value > HostLargestSide || errno == ERANGE) {
                snprintf(why, size, "%s=%s asks for more %s than the %d this program can show",
                         side.Variable, side.Value, side.What, HostLargestSide);
                return false;
            }
            if (value > 0 && *end == '\0')
                continue;  // the screen library takes this one
        }
        if (side.Reported > HostLargestSide) {
            snprintf(why, size, "the terminal has %ld %s, more than the %d this program can show",
                     side.Reported, side.What, HostLargestSide);
            return false;
        }
    }
    return true;
}

bool HostTerminalUsable(int terminal, char* why, size_t size) {
    const char* type = getenv("TERM");
    if (type == nullptr || *type == '\0') {
        snprintf(why, size, "TERM is not set, so the terminal's type is unknown");
        return false;
    }
    int result = 0;
    if (setupterm(nullptr, terminal, &result) != OK) {
        // The description is a file to open: with no descriptor left, the
        // type is not at fault.
        int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (probe < 0) {
            snprintf(why, size, "cannot read terminal type '%s': %s", type, strerror(errno));
            return false;
        }
        close(probe);
        if (result == -1) {
            snprintf(why, size, "no terminal descriptions (terminfo) can be found for TERM=%s",
                     type);
        } else {
            snprintf(why, size, "the terminal type '%s' is not known", type);
        }
        return false;
    }
    char* cup = tigetstr(const_cast<char*>("cup"));
    const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    if (!addressable) {
        snprintf(why, size, "the terminal type '%s' has no cursor addressing (cup)", type);
        del_curterm(cur_term);
        return false;
    }
    struct winsize window;
    memset(&window, 0, sizeof window);
    ioctl(terminal, TIOCGWINSZ, &window);
    if (!HostSizeUsable(window.ws_row, window.ws_col, getenv("LINES"), getenv("COLUMNS"), why,
                        size)) {
        del_curterm(cur_term);
        return false;
    }
    return true;  // the description stays loaded: the host draws and decodes keys with it
}
