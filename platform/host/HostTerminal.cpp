// The host terminal on ncursesw: shows the emulated 80x25 screen at the top
// left of the real terminal and names the keys of the real keyboard.
//
// The real terminal is left alone until the program first waits for a key or
// asks whether one is waiting. From then on its settings as they were are
// kept, together with the terminfo strings that undo full-screen mode, so that
// the end of the program, a terminating signal or a crash can give it back
// exactly as it was.

#include "platform/host/HostTerminal.h"

#include <curses.h>
#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include "platform/Clock.h"
#include "platform/host/Cp437.h"
#include "platform/host/HostScreen.h"
#include "platform/host/HostTerminalParts.h"

namespace {

HostPaint Paint = nullptr;
const char* ProgramName = "vuer";

// The real terminal is ours (full screen, raw keys) between TakeOver and End.
bool Taken = false;
SCREEN* Screen = nullptr;
bool CursorShown = true;

// One key read ahead by HostKeyWaiting, handed out by HostTakeKey.
bool HaveWaitingKey = false;
HostKey WaitingKey = {HostKeyName::None, 0};

HostFrame Frame;

// The real screen as drawn, and the bytes that bring it up to date. Started
// on the first Draw after the terminal is taken over.
HostScreen RealScreen;
bool RealScreenStarted = false;

// Whole bytes to the terminal: one write per refresh, unless the terminal
// takes less at a time.
void WriteToTerminal(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // a terminal that takes nothing more is not written to again
        }
    }
}

// The real terminal's size as the terminal reports it, else as curses has it.
void RealSize(int& lines, int& columns) {
    struct winsize window;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        lines = window.ws_row;
        columns = window.ws_col;
    } else {
        lines = LINES;
        columns = COLS;
    }
}

// Before curses leaves full-screen mode: the whole screen scrolls again and
// the cursor shows, on the last line.
void LeaveScreen() {
    if (!RealScreenStarted) return;
    RealScreen.Leave();
    RealScreenStarted = false;
}

// What a signal handler needs to give the terminal back, prepared while the
// program may still call anything: the settings as they were, and the bytes
// that leave full-screen mode.
struct termios SavedSettings;
volatile sig_atomic_t SettingsSaved = 0;
volatile sig_atomic_t TerminalIsOurs = 0;
char RestoreBytes[256];
size_t RestoreLength = 0;

// Appends a terminfo string to RestoreBytes, without its padding marks
// ("$<5>"), which only tputs understands.
void AddRestoreString(const char* capability) {
    char* text = tigetstr(const_cast<char*>(capability));
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        if (RestoreLength < sizeof RestoreBytes) RestoreBytes[RestoreLength++] = *p;
    }
}

// Async-signal-safe: only write(2) and tcsetattr.
void GiveTerminalBack() {
    if (TerminalIsOurs) {
        ssize_t ignored = write(STDOUT_FILENO, RestoreBytes, RestoreLength);
        (void)ignored;
    }
    if (SettingsSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &SavedSettings);
    TerminalIsOurs = 0;
}

// SIGTERM, SIGHUP, SIGQUIT, SIGINT: the program ends with 128 + the signal.
void OnTerminatingSignal(int signalNumber) {
    GiveTerminalBack();
    _exit(128 + signalNumber);
}

// A crash: the terminal comes back, then the signal does what it always does.
void OnFatalSignal(int signalNumber) {
    GiveTerminalBack();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void InstallSignalHandlers() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnTerminatingSignal;
    const int terminating[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
    for (int s : terminating) sigaction(s, &action, nullptr);
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND;
    const int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int s : fatal) sigaction(s, &action, nullptr);
}

// Whatever way the program leaves (exit from anywhere), the terminal does not
// stay raw.
struct TerminalGuard {
    ~TerminalGuard() {
        if (Taken) {
            LeaveScreen();
            endwin();  // leaves full-screen mode itself
            Taken = false;
            TerminalIsOurs = 0;
        }
        GiveTerminalBack();
    }
} Guard;

// Escape sequences that terminals send for the keys the machines know, in
// case the terminal's description lacks some of them.
struct ExtraKey {
    const char* Sequence;
    int Code;
};
const ExtraKey ExtraKeys[] = {
    {"\033[A", KEY_UP},      {"\033OA", KEY_UP},       // Up
    {"\033[B", KEY_DOWN},    {"\033OB", KEY_DOWN},     // Down
    {"\033[C", KEY_RIGHT},   {"\033OC", KEY_RIGHT},    // Right
    {"\033[D", KEY_LEFT},    {"\033OD", KEY_LEFT},     // Left
    {"\033[1;2A", KEY_SR},   {"\033[a", KEY_SR},       // Shift-Up (xterm, rxvt)
    {"\033[1;2B", KEY_SF},   {"\033[b", KEY_SF},       // Shift-Down (xterm, rxvt)
    {"\033[H", KEY_HOME},    {"\033OH", KEY_HOME},     // Home
    {"\033[1~", KEY_HOME},   {"\033[7~", KEY_HOME},    // Home (vt220, rxvt)
    {"\033[F", KEY_END},     {"\033OF", KEY_END},      // End
    {"\033[4~", KEY_END},    {"\033[8~", KEY_END},     // End (vt220, rxvt)
    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},      // Insert, Delete
    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},   // PgUp, PgDn
    {"\033OP", KEY_F(1)},    {"\033[11~", KEY_F(1)},   // F1
    {"\033OQ", KEY_F(2)},    {"\033[12~", KEY_F(2)},   // F2
    {"\033OR", KEY_F(3)},    {"\033[13~", KEY_F(3)},   // F3
    {"\033OS", KEY_F(4)},    {"\033[14~", KEY_F(4)},   // F4
    {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},   // F5, F6
    {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},   // F7, F8
    {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)},  // F9, F10
    {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},  // F11, F12
};

// The glyphs are shown as UTF-8; a terminal set up for another character set
// gets UTF-8 all the same, which every current terminal shows.
void ChooseUtf8Locale() {
    setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

void Refuse(const char* why) {
    fprintf(stderr, "%s: %s\n", ProgramName, why);
    exit(1);
}

void TakeOver() {
    if (Taken) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        Refuse("cannot view files without a terminal");
    }
    if (tcgetattr(STDIN_FILENO, &SavedSettings) == 0) SettingsSaved = 1;
    fflush(stdout);
    InstallSignalHandlers();
    ChooseUtf8Locale();
    Screen = newterm(nullptr, stdout, stdin);
    if (Screen == nullptr) Refuse("cannot use this terminal (is TERM set?)");
    set_term(Screen);
    RestoreLength = 0;
    AddRestoreString("sgr0");
    AddRestoreString("cnorm");
    AddRestoreString("rmkx");
    AddRestoreString("rmcup");
    TerminalIsOurs = 1;
    Taken = true;

    raw();     // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q arrive as bytes
    noecho();
    nonl();    // Enter arrives as 13
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    for (const ExtraKey& key : ExtraKeys) define_key(key.Sequence, key.Code);
    CursorShown = true;
    erase();
}

// Brings the real terminal up to date with the emulated screen. The screen
// is drawn by the host itself over the terminal's control strings, not
// through curses' windows: curses' own screen stays untouched, so that
// reading a key never makes it repaint.
void Draw() {
    if (!Taken) return;
    if (Paint != nullptr) {
        Paint(Frame);
    } else {
        memset(&Frame, 0, sizeof Frame);
    }
    if (!RealScreenStarted) {
        untouchwin(stdscr);
        int lines, columns;
        RealSize(lines, columns);
        RealScreen.Start(HostScreenStringsOfTerminal(), lines, columns, WriteToTerminal);
        RealScreenStarted = true;
    }
    RealScreen.Show(Frame);
}

// After a resize the whole real screen is drawn again.
void Redraw() {
    if (!Taken) return;
    untouchwin(stdscr);
    int lines, columns;
    RealSize(lines, columns);
    RealScreen.Forget(lines, columns);
    Draw();
}

// Reads one key (waiting or not, as the window is set); false when none came.
// A terminal that keeps failing to deliver input has gone away.
bool ReadHostKey(HostKey& key) {
    int failures = 0;
    for (;;) {
        wint_t code = 0;
        errno = 0;
        int kind = wget_wch(stdscr, &code);
        if (kind == ERR) {
            if (is_nodelay(stdscr)) return false;
            if (errno == EINTR && ++failures < 1000) continue;
            Refuse("the terminal went away");
        }
        failures = 0;
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            Redraw();
            continue;
        }
        key = HostKeyFromCurses(kind == KEY_CODE_YES, static_cast<uint32_t>(code));
        if (key.Name != HostKeyName::None) return true;
    }
}

}  // namespace

HostKey HostKeyFromCurses(bool isKeyCode, uint32_t code) {
    HostKey key = {HostKeyName::None, 0};
    if (isKeyCode) {
        if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(12))) {
            key.Name = static_cast<HostKeyName>(static_cast<int>(HostKeyName::F1) + (code - KEY_F(1)));
            return key;
        }
        switch (code) {
            case KEY_UP: key.Name = HostKeyName::Up; break;
            case KEY_DOWN: key.Name = HostKeyName::Down; break;
            case KEY_LEFT: key.Name = HostKeyName::Left; break;
            case KEY_RIGHT: key.Name = HostKeyName::Right; break;
            case KEY_SR: key.Name = HostKeyName::ShiftUp; break;      // scroll back: Shift-Up
            case KEY_SF: key.Name = HostKeyName::ShiftDown; break;    // scroll forward: Shift-Down
            case KEY_HOME: case KEY_A1: case KEY_FIND: key.Name = HostKeyName::Home; break;
            case KEY_END: case KEY_C1: case KEY_SELECT: key.Name = HostKeyName::End; break;
            case KEY_PPAGE: case KEY_A3: key.Name = HostKeyName::PageUp; break;
            case KEY_NPAGE: case KEY_C3: key.Name = HostKeyName::PageDown; break;
            case KEY_IC: key.Name = HostKeyName::Insert; break;
            case KEY_DC: key.Name = HostKeyName::Delete; break;
            case KEY_ENTER: key.Name = HostKeyName::Enter; break;
            case KEY_BACKSPACE: key.Name = HostKeyName::Backspace; break;
            default: break;
        }
        return key;
    }
    switch (code) {
        case 13: key.Name = HostKeyName::Enter; return key;
        case 9: key.Name = HostKeyName::Tab; return key;
        case 27: key.Name = HostKeyName::Escape; return key;
        case 127: key.Name = HostKeyName::Backspace; return key;
        default: break;
    }
    if (code < 0x80) {
        key.Name = HostKeyName::Char;
        key.Char = static_cast<uint8_t>(code);
        return key;
    }
    int high = Cp437HighByteFor(static_cast<char32_t>(code));
    if (high >= 0) {
        key.Name = HostKeyName::Char;
        key.Char = static_cast<uint8_t>(high);
    }
    return key;
}

size_t HostFrameLines(const HostFrame& frame, char* out, size_t size) {
    size_t used = 0;
    int rows = frame.CursorRow - 1;
    if (rows > 25) rows = 25;
    for (int r = 0; r < rows; ++r) {
        int length = 80;
        while (length > 0 && frame.Cells[r][length - 1].Glyph == U' ') --length;
        char line[80 * 4 + 1];
        size_t lineUsed = 0;
        for (int c = 0; c < length; ++c) lineUsed += EncodeUtf8(frame.Cells[r][c].Glyph, line + lineUsed);
        line[lineUsed++] = '\n';
        if (used + lineUsed > size) break;
        memcpy(out + used, line, lineUsed);
        used += lineUsed;
    }
    return used;
}

void HostTerminalAttach(HostPaint paint, const char* programName) {
    Paint = paint;
    if (programName != nullptr) ProgramName = programName;
}

bool HostKeyWaiting() {
    TakeOver();
    Draw();
    if (!HaveWaitingKey) {
        nodelay(stdscr, TRUE);
        HaveWaitingKey = ReadHostKey(WaitingKey);
        nodelay(stdscr, FALSE);
    }
    return HaveWaitingKey;
}

HostKey HostTakeKey() {
    TakeOver();
    Draw();
    if (HaveWaitingKey) {
        HaveWaitingKey = false;
        return WaitingKey;
    }
    HostKey key;
    ReadHostKey(key);
    return key;
}

void HostBell() {
    if (Taken) {
        Draw();
        RealScreen.Bell();
    } else if (isatty(STDOUT_FILENO)) {
        fflush(stdout);
        ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
        (void)ignored;
    }
}

void HostTerminalEnd() {
    if (Paint != nullptr) {
        Paint(Frame);
    } else {
        memset(&Frame, 0, sizeof Frame);
    }
    if (Taken) {
        Draw();
        LeaveScreen();
        endwin();  // leaves full-screen mode itself
        Taken = false;
        TerminalIsOurs = 0;
        GiveTerminalBack();
        delscreen(Screen);
        Screen = nullptr;
    }
    static char text[25 * (80 * 4 + 1)];
    size_t length = HostFrameLines(Frame, text, sizeof text);
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void WaitMilliseconds(uint16_t ms) {
    Draw();
    struct timespec rest = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}
