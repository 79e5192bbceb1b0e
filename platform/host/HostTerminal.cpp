// The host terminal: shows the emulated 80x25 screen at the top left of the
// real terminal and names the keys of the real keyboard, with the control
// strings and key strings of the terminal's terminfo description.
//
// The real terminal is left alone until the program first waits for a key or
// asks whether one is waiting. From then on its settings as they were are
// kept, together with the terminfo strings that undo full-screen mode, so that
// the end of the program, a terminating signal or a crash can give it back
// exactly as it was.

#include "platform/host/HostTerminal.h"

#include <curses.h>  // terminfo: tigetstr, tiparm, LINES, COLS
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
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
#include "platform/host/HostKeys.h"
#include "platform/host/HostScreen.h"
#include "platform/host/HostTerminalParts.h"

namespace {

HostPaint Paint = nullptr;
const char* ProgramName = "vuer";

// The real terminal is ours (full screen, raw keys) between TakeOver and End.
bool Taken = false;

// One key read ahead by HostKeyWaiting, handed out by HostTakeKey.
bool HaveWaitingKey = false;
HostKey WaitingKey = {HostKeyName::None, 0};

HostFrame Frame;

// The real screen as drawn, and the bytes that bring it up to date. Started
// on the first Draw after the terminal is taken over.
HostScreen RealScreen;
bool RealScreenStarted = false;

// While the terminal is given back at the end, a write that fails only
// stops the writing: the program is ending anyway.
bool Ending = false;

// The terminal the keys come from and the screen is drawn on: standard input
// and standard output, or, when standard input is not a terminal (the file
// comes through a pipe), the controlling terminal /dev/tty for both. Read by
// the signal handlers.
volatile sig_atomic_t TerminalIn = STDIN_FILENO;
volatile sig_atomic_t TerminalOut = STDOUT_FILENO;

[[noreturn]] void TerminalGone();

// Whole bytes to the terminal: one write per refresh, unless the terminal
// takes less at a time. A terminal that is full waits until it takes more;
// one whose writes fail is gone, and that ends the program.
void WriteToTerminal(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(TerminalOut, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            struct pollfd out = {TerminalOut, POLLOUT, 0};
            if (poll(&out, 1, -1) >= 0 && !(out.revents & (POLLHUP | POLLERR | POLLNVAL)))
                continue;
        }
        if (Ending)
            return;
        TerminalGone();
    }
}

// The real terminal's size as the terminal reports it, else as terminfo had
// it when the description was loaded.
void RealSize(int& lines, int& columns) {
    struct winsize window;
    if (ioctl(TerminalOut, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        lines = window.ws_row;
        columns = window.ws_col;
    } else {
        lines = LINES;
        columns = COLS;
    }
}

// What a signal handler needs to give the terminal back, prepared while the
// program may still call anything: the settings as they were, and the bytes
// that leave full-screen mode.
struct termios SavedSettings;
volatile sig_atomic_t SettingsSaved = 0;
volatile sig_atomic_t TerminalIsOurs = 0;
char RestoreBytes[256];
size_t RestoreLength = 0;

// The bytes that take the terminal into full-screen mode, when it is first
// taken and again after the program was stopped: the alternate screen and
// the keypad's application mode.
char TakeBackBytes[256];
size_t TakeBackLength = 0;

// The bytes that leave full-screen mode once the screen has been left as it
// should (whole scrolling region, normal attributes, the cursor shown on the
// last line): the keypad back in its normal mode and the normal screen.
char EndBytes[64];
size_t EndLength = 0;

// The terminal settings of the program's own modes (raw, no echo), to put
// them back after a stop.
struct termios OurSettings;
bool OurSettingsSaved = false;

// Appends a terminfo string to a buffer, without its padding marks ("$<5>"),
// which only tputs understands.
void AddTerminfoString(const char* capability, char* buffer, size_t size, size_t& length) {
    char* text = tigetstr(const_cast<char*>(capability));
    if (text == nullptr || text == reinterpret_cast<char*>(-1))
        return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        if (length < size)
            buffer[length++] = *p;
    }
}

void AddRestoreString(const char* capability) {
    AddTerminfoString(capability, RestoreBytes, sizeof RestoreBytes, RestoreLength);
}

// Appends a terminfo string with two numbers filled in.
void AddRestoreString(const char* capability, int first, int second) {
    char* text = tigetstr(const_cast<char*>(capability));
    if (text == nullptr || text == reinterpret_cast<char*>(-1))
        return;
    const char* filled = tiparm(text, first, second);
    if (filled == nullptr)
        return;
    for (const char* p = filled; *p != '\0' && RestoreLength < sizeof RestoreBytes; ++p) {
        RestoreBytes[RestoreLength++] = *p;
    }
}

// The bytes a signal or a stop writes to leave full-screen mode: normal
// attributes, the whole screen as scrolling region (the screen keeps a
// smaller one between line moves) with the cursor on its last line, the
// cursor shown, the keypad back in its normal mode and the normal screen.
// Made again whenever the terminal's size changes.
void PrepareRestoreBytes(int lines) {
    RestoreLength = 0;
    AddRestoreString("sgr0");
    AddRestoreString("csr", 0, lines - 1);
    AddRestoreString("cup", lines - 1, 0);
    AddRestoreString("cnorm");
    AddRestoreString("rmkx");
    AddRestoreString("rmcup");
}

void AddTakeBackString(const char* capability) {
    AddTerminfoString(capability, TakeBackBytes, sizeof TakeBackBytes, TakeBackLength);
}

void AddEndString(const char* capability) {
    AddTerminfoString(capability, EndBytes, sizeof EndBytes, EndLength);
}

// The program's own modes, from the terminal's settings as they were: keys
// arrive byte by byte as typed (no line editing, no echo, no signals from
// Ctrl-C, Ctrl-Z or Ctrl-\, no flow control from Ctrl-S and Ctrl-Q, Enter as
// 13), and a line feed that the screen sends moves down without returning
// the carriage.
struct termios ProgramSettings(const struct termios& shell) {
    struct termios settings = shell;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK);
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return settings;
}

// Writes all of a buffer to a descriptor, as far as it takes it.
// Async-signal-safe.
bool WriteAll(int descriptor, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Async-signal-safe: only write(2) and tcsetattr.
void GiveTerminalBack() {
    int savedErrno = errno;
    if (TerminalIsOurs)
        WriteAll(TerminalOut, RestoreBytes, RestoreLength);
    if (SettingsSaved)
        tcsetattr(TerminalIn, TCSADRAIN, &SavedSettings);
    TerminalIsOurs = 0;
    errno = savedErrno;
}

// Signals whose default action ends the process. Each gives the terminal
// back first, then ends the process as the signal itself would (core dump
// included), so that the shell sees the signal.
const int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGSYS,
};

// The faults of the program itself: handled even when the signal was
// ignored on entry, since the kernel ends the process for them anyway.
bool IsFault(int signalNumber) {
    return signalNumber == SIGILL || signalNumber == SIGTRAP || signalNumber == SIGABRT ||
           signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGSEGV ||
           signalNumber == SIGSYS;
}

// Gives the terminal back, then has the signal act as it does by default:
// raised while it is blocked (in its handler, or deferred), it is delivered
// when unblocked here. Async-signal-safe. The signal stays unblocked on
// return (after a stop, when the process is continued).
void ActByDefault(int signalNumber) {
    GiveTerminalBack();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    raise(signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnEndingSignal(int signalNumber) {
    ActByDefault(signalNumber);
}

// Signals handled where the program waits for input, never in between:
// blocked everywhere else, so that a stop, a continue or a resize is acted
// on at one known point with the whole library at hand.
volatile sig_atomic_t StopAsked = 0;
volatile sig_atomic_t Continued = 0;
volatile sig_atomic_t Resized = 0;
sigset_t WaitMask;         // the signal mask while waiting for input
bool StopHandled = false;  // SIGTSTP was not ignored on entry

void OnStop(int) {
    StopAsked = 1;
}
void OnContinue(int) {
    Continued = 1;
}
void OnResize(int) {
    Resized = 1;
}

void Catch(int signalNumber, void (*handler)(int), bool deferred) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    // An ending signal's handler runs with every other signal held off.
    if (deferred) {
        sigemptyset(&action.sa_mask);
    } else {
        sigfillset(&action.sa_mask);
    }
    sigaction(signalNumber, &action, nullptr);
}

bool IgnoredOnEntry(int signalNumber) {
    struct sigaction old;
    return sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void InstallSignalHandlers() {
    // A signal ignored on entry (nohup, a background job) stays ignored.
    for (int s : EndingSignals) {
        if (IsFault(s) || !IgnoredOnEntry(s))
            Catch(s, OnEndingSignal, false);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        if (!IgnoredOnEntry(s))
            Catch(s, OnEndingSignal, false);
    }
    sigset_t deferred, old;
    sigemptyset(&deferred);
    sigaddset(&deferred, SIGCONT);
    sigaddset(&deferred, SIGWINCH);
    StopHandled = !IgnoredOnEntry(SIGTSTP);
    if (StopHandled)
        sigaddset(&deferred, SIGTSTP);
    sigprocmask(SIG_BLOCK, &deferred, &old);
    WaitMask = old;
    sigdelset(&WaitMask, SIGCONT);
    sigdelset(&WaitMask, SIGWINCH);
    if (StopHandled)
        sigdelset(&WaitMask, SIGTSTP);
    Catch(SIGCONT, OnContinue, true);
    Catch(SIGWINCH, OnResize, true);
    if (StopHandled)
        Catch(SIGTSTP, OnStop, true);
}

// Leaves full-screen mode at the end of the program: the whole screen
// scrolls again and the cursor shows, on the last line, then the keypad's
// normal mode and the normal screen, in one write with what the screen still
// holds to draw; then the settings as they were.
void EndFullScreen() {
    Ending = true;
    if (RealScreenStarted) {
        RealScreen.Leave(EndBytes, EndLength);
        RealScreenStarted = false;
    } else {
        WriteToTerminal(RestoreBytes, RestoreLength);
    }
    Taken = false;
    TerminalIsOurs = 0;
    GiveTerminalBack();
}

// Whatever way the program leaves (exit from anywhere), the terminal does not
// stay raw.
struct TerminalGuard {
    ~TerminalGuard() {
        if (Taken)
            EndFullScreen();
        GiveTerminalBack();
    }
} Guard;

// The key decoder, with the terminal's key strings once it is taken.
HostKeyDecoder Decoder;

// The terminal's own key strings, by their terminfo names.
struct KeyCapability {
    const char* Name;
    HostKeyName Key;
};
const KeyCapability KeyCapabilities[] = {
    {"kcuu1", HostKeyName::Up},     {"kcud1", HostKeyName::Down},
    {"kcub1", HostKeyName::Left},   {"kcuf1", HostKeyName::Right},
    {"kri", HostKeyName::ShiftUp},  {"kind", HostKeyName::ShiftDown},  // scroll back, forward
    {"khome", HostKeyName::Home},   {"ka1", HostKeyName::Home},        // Home, keypad upper left
    {"kfnd", HostKeyName::Home},    {"kend", HostKeyName::End},        // Find as Home
    {"kc1", HostKeyName::End},      {"kslt", HostKeyName::End},        // keypad lower left, Select
    {"kpp", HostKeyName::PageUp},   {"ka3", HostKeyName::PageUp},
    {"knp", HostKeyName::PageDown}, {"kc3", HostKeyName::PageDown},
    {"kich1", HostKeyName::Insert}, {"kdch1", HostKeyName::Delete},
    {"kent", HostKeyName::Enter},   {"kbs", HostKeyName::Backspace},
    {"kf1", HostKeyName::F1},       {"kf2", HostKeyName::F2},
    {"kf3", HostKeyName::F3},       {"kf4", HostKeyName::F4},
    {"kf5", HostKeyName::F5},       {"kf6", HostKeyName::F6},
    {"kf7", HostKeyName::F7},       {"kf8", HostKeyName::F8},
    {"kf9", HostKeyName::F9},       {"kf10", HostKeyName::F10},
    {"kf11", HostKeyName::F11},     {"kf12", HostKeyName::F12},
};

void LoadKeyStrings() {
    for (const KeyCapability& capability : KeyCapabilities) {
        Decoder.AddKeyString(tigetstr(const_cast<char*>(capability.Name)), capability.Key);
    }
    Decoder.AddCommonKeyStrings();
}

// The glyphs are shown as UTF-8; a terminal set up for another character set
// gets UTF-8 all the same, which every current terminal shows. Of the locale
// only the character set matters (the width of each glyph, the case of
// names): the other categories are never loaded, so their files are never
// mapped in.
void ChooseUtf8Locale() {
    setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || strcmp(codeset, "UTF-8") != 0)
        setlocale(LC_CTYPE, "C.UTF-8");
}

// What the emulated screen shows above its cursor, left in the normal screen
// as plain lines: the usage text, the "Cannot Open " lines, the last page.
// False when standard output did not take them all.
bool LeaveLines() {
    if (Paint != nullptr) {
        Paint(Frame);
    } else {
        memset(&Frame, 0, sizeof Frame);
    }
    static char text[25 * (80 * 4 + 1)];
    size_t length = HostFrameLines(Frame, text, sizeof text);
    // In one write, after whatever standard output holds: through stdio a
    // terminal would take them a line at a time.
    const bool flushed = fflush(stdout) == 0;
    return WriteAll(STDOUT_FILENO, text, length) && flushed;
}

// The program cannot show its screen here: the lines the machine wrote so
// far are kept, then one line says why, and the program ends with status 1.
[[noreturn]] void Refuse(const char* why) {
    LeaveLines();
    fprintf(stderr, "%s: %s\n", ProgramName, why);
    exit(1);
}

// The terminal is gone (end of input, a hang-up, a read or a write that
// fails): the settings go back as far as the terminal still takes them, one
// line says so, and the program ends with status 1.
[[noreturn]] void TerminalGone() {
    Taken = false;  // nothing more is drawn on a terminal that is not there
    GiveTerminalBack();
    fprintf(stderr, "%s: the terminal went away\n", ProgramName);
    exit(1);
}

// Checks, once, that the program can show its screen on the real terminal,
// without changing anything there; refuses with the reason when not.
bool TerminalChecked = false;

void CheckTerminal() {
    if (TerminalChecked)
        return;
    fflush(stdout);
    if (!isatty(STDOUT_FILENO))
        Refuse("cannot view files without a terminal");
    if (!isatty(STDIN_FILENO)) {
        // The file comes through standard input: the keys come from the
        // controlling terminal, and the screen goes there too.
        int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal < 0 || !isatty(terminal))
            Refuse("cannot view files without a terminal: standard input is not one, and "
                   "there is no controlling terminal (/dev/tty)");
        TerminalIn = terminal;
        TerminalOut = terminal;
    }
    ChooseUtf8Locale();
    char why[256];
    if (!HostTerminalUsable(TerminalOut, why, sizeof why))
        Refuse(why);
    TerminalChecked = true;
}

// Takes the terminal: the program's own modes, the alternate screen and the
// keypad's application mode (whose strings the decoder knows). The screen
// itself is blanked and drawn by the first Draw.
void TakeOver() {
    if (Taken)
        return;
    CheckTerminal();
    if (tcgetattr(TerminalIn, &SavedSettings) == 0)
        SettingsSaved = 1;
    InstallSignalHandlers();
    int lines, columns;
    RealSize(lines, columns);
    PrepareRestoreBytes(lines);
    TakeBackLength = 0;
    AddTakeBackString("smcup");
    AddTakeBackString("smkx");
    EndLength = 0;
    AddEndString("rmkx");
    AddEndString("rmcup");
    LoadKeyStrings();
    if (SettingsSaved) {
        OurSettings = ProgramSettings(SavedSettings);
        OurSettingsSaved = true;
        tcsetattr(TerminalIn, TCSADRAIN, &OurSettings);
    }
    TerminalIsOurs = 1;
    Taken = true;
    WriteToTerminal(TakeBackBytes, TakeBackLength);
}

// The real terminal's size, as last measured (when the screen started, and
// after every resize and continue).
int TerminalLines = 0;
int TerminalColumns = 0;

// A terminal smaller than the emulated screen shows, in its place, a notice
// of the size needed and the size it has, until it is large enough. While the
// notice shows, Q (either case) reaches the machine, so that it quits; every
// other key rings the bell and is dropped, so that nothing changes unseen.
bool NoticeShown = false;
HostFrame NoticeFrame;

void PaintNotice(HostFrame& frame) {
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row)
            cell = HostCell{U' ', false};
    }
    char lines[3][80];
    snprintf(lines[0], sizeof lines[0], "%s: the screen needs 80x25,", ProgramName);
    snprintf(lines[1], sizeof lines[1], "the terminal has %dx%d.", TerminalColumns, TerminalLines);
    snprintf(lines[2], sizeof lines[2], "Enlarge it, or press Q to quit.");
    // Each line is broken between words where the terminal is narrower.
    const int width = TerminalColumns < HostScreen::Columns ? TerminalColumns : HostScreen::Columns;
    int row = 0;
    for (const char* line : lines) {
        const char* rest = line;
        while (*rest != '\0' && row < HostScreen::Rows) {
            int length = static_cast<int>(strlen(rest));
            if (length > width) {
                int cut = width;
                while (cut > 0 && rest[cut] != ' ')
                    --cut;
                length = cut > 0 ? cut : width;
            }
            for (int c = 0; c < length; ++c)
                frame.Cells[row][c].Glyph = static_cast<unsigned char>(rest[c]);
            rest += length;
            while (*rest == ' ')
                ++rest;
            ++row;
        }
    }
    frame.CursorRow = 1;
    frame.CursorColumn = 1;
    frame.CursorVisible = false;
}

bool NoticePasses(const HostKey& key) {
    if (!NoticeShown || (key.Name == HostKeyName::Char && (key.Char == 'q' || key.Char == 'Q')))
        return true;
    RealScreen.Bell();
    return false;
}

// Brings the real terminal up to date with the emulated screen (or the
// notice in its place), drawn by the host itself over the terminal's control
// strings; with send false the bytes wait for what comes next.
void Draw(bool send = true) {
    if (!Taken)
        return;
    if (!RealScreenStarted) {
        RealSize(TerminalLines, TerminalColumns);
        RealScreen.Start(HostScreenStringsOfTerminal(), TerminalLines, TerminalColumns,
                         WriteToTerminal);
        RealScreenStarted = true;
    }
    NoticeShown = TerminalLines < HostScreen::Rows || TerminalColumns < HostScreen::Columns;
    if (NoticeShown) {
        PaintNotice(NoticeFrame);
        RealScreen.Show(NoticeFrame, send);
        return;
    }
    if (Paint != nullptr) {
        Paint(Frame);
    } else {
        memset(&Frame, 0, sizeof Frame);
    }
    RealScreen.Show(Frame, send);
}

// After a resize the whole real screen is drawn again.
void Redraw() {
    if (!Taken)
        return;
    RealSize(TerminalLines, TerminalColumns);
    RealScreen.Forget(TerminalLines, TerminalColumns);
    Draw();
}

// After a stop (SIGTSTP): the terminal goes back to the shell as it was,
// the program stops as the signal would stop it, and when continued takes
// the terminal back.
void TakeBack();

void StopHere() {
    ActByDefault(SIGTSTP);  // stops here until continued
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    Catch(SIGTSTP, OnStop, true);
    // The SIGCONT that woke the program waits, blocked; it is answered here.
    sigset_t continued;
    sigemptyset(&continued);
    sigaddset(&continued, SIGCONT);
    const struct timespec none = {0, 0};
    while (sigtimedwait(&continued, nullptr, &none) == SIGCONT) {
    }
    TakeBack();
}

// Continued after a stop, whoever stopped it: the shell has put the terminal
// in its own modes and may have drawn over the screen. The program's modes
// come back and the whole screen is drawn again.
void TakeBack() {
    if (!Taken)
        return;
    if (OurSettingsSaved)
        tcsetattr(TerminalIn, TCSADRAIN, &OurSettings);
    WriteAll(TerminalOut, TakeBackBytes, TakeBackLength);
    TerminalIsOurs = 1;
    Redraw();  // the screen, the cursor and the attributes are unknown again
}

// The terminal changed its size: the bytes that give it back follow the new
// size, and the screen is drawn again.
void Resize() {
    if (!Taken)
        return;
    int lines, columns;
    RealSize(lines, columns);
    PrepareRestoreBytes(lines);
    Redraw();
}

// Acts on the stops, continues and resizes that arrived while waiting.
void HandleDeferredSignals() {
    if (StopAsked) {
        StopAsked = 0;
        Continued = 0;
        StopHere();
    }
    if (Continued) {
        Continued = 0;
        TakeBack();
    }
    if (Resized) {
        Resized = 0;
        Resize();
    }
}

// A hang-up or an error on either side of the terminal means it is gone.
constexpr short Broken = POLLHUP | POLLERR | POLLNVAL;

// Waits until input comes, the time runs out (nullptr: never), or a
// deferred signal arrives; a terminal gone ends the program. True when
// input waits to be read.
bool WaitForInput(const struct timespec* timeout, bool wantInput) {
    struct pollfd ends[2] = {
        {TerminalIn, static_cast<short>(wantInput ? POLLIN : 0), 0},
        {TerminalOut, 0, 0},
    };
    int ready = ppoll(ends, 2, timeout, &WaitMask);
    if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == ENOMEM)
            return false;
        TerminalGone();
    }
    if (ready == 0)
        return false;
    if (ends[0].revents & POLLIN)
        return true;
    if ((ends[0].revents | ends[1].revents) & Broken)
        TerminalGone();
    return false;
}

// Reads one key, waiting for it or not; false when none came. Only a
// terminal that is gone ends the program; bytes it cannot decode come as a
// key without a command.
bool ReadHostKey(HostKey& key, bool wait) {
    const struct timespec escape = {0, HostEscapeMilliseconds * 1000000L};
    const struct timespec now = {0, 0};
    for (;;) {
        if (Decoder.Take(key))
            return true;
        HandleDeferredSignals();
        const bool waiting = Decoder.Waiting();
        if (!WaitForInput(waiting ? &escape : wait ? nullptr : &now, true)) {
            if (StopAsked || Continued || Resized)
                continue;
            if (waiting) {
                Decoder.TimeOut();
                continue;
            }
            if (!wait)
                return false;
            continue;
        }
        uint8_t bytes[64];
        ssize_t count = read(TerminalIn, bytes, sizeof bytes);
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i)
                Decoder.Feed(bytes[i]);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            TerminalGone();  // end of input, or EIO after a hang-up
        }
    }
}

}  // namespace

size_t HostFrameLines(const HostFrame& frame, char* out, size_t size) {
    size_t used = 0;
    int rows = frame.CursorRow - 1;
    if (rows > 25)
        rows = 25;
    for (int r = 0; r < rows; ++r) {
        int length = 80;
        while (length > 0 && frame.Cells[r][length - 1].Glyph == U' ')
            --length;
        char line[80 * 4 + 1];
        size_t lineUsed = 0;
        for (int c = 0; c < length; ++c)
            lineUsed += EncodeUtf8(frame.Cells[r][c].Glyph, line + lineUsed);
        line[lineUsed++] = '\n';
        if (used + lineUsed > size)
            break;
        memcpy(out + used, line, lineUsed);
        used += lineUsed;
    }
    return used;
}

void HostTerminalAttach(HostPaint paint, const char* programName) {
    Paint = paint;
    if (programName != nullptr)
        ProgramName = programName;
}

bool HostKeyWaiting() {
    TakeOver();
    Draw();
    while (!HaveWaitingKey && ReadHostKey(WaitingKey, false))
        HaveWaitingKey = NoticePasses(WaitingKey);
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
    do {
        ReadHostKey(key, true);
    } while (!NoticePasses(key));
    return key;
}

void HostScreenClearing() {
    if (!Taken && Paint != nullptr)
        CheckTerminal();
}

void HostTerminalAttend() {
    if (!Taken)
        return;
    // The deferred signals are blocked outside the waits: a wait that ends at
    // once lets those pending be delivered, then they are acted on.
    const struct timespec none = {0, 0};
    ppoll(nullptr, 0, &none, &WaitMask);
    HandleDeferredSignals();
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

bool HostTerminalEnd() {
    if (Taken) {
        Draw(false);
        EndFullScreen();
    }
    return LeaveLines();
}

// The pause between the steps of a continuous scroll. Stops, continues and
// resizes are acted on meanwhile, and a terminal gone ends the program.
void WaitMilliseconds(uint16_t ms) {
    Draw();
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += ms / 1000;
    end.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_nsec -= 1000000000L;
        ++end.tv_sec;
    }
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct timespec rest = {end.tv_sec - now.tv_sec, end.tv_nsec - now.tv_nsec};
        if (rest.tv_nsec < 0) {
            rest.tv_nsec += 1000000000L;
            --rest.tv_sec;
        }
        if (rest.tv_sec < 0)
            return;
        if (!Taken) {
            nanosleep(&rest, nullptr);
            return;
        }
        WaitForInput(&rest, false);
        if (StopAsked || Continued || Resized) {
            HandleDeferredSignals();
            continue;
        }
        return;
    }
}
