// The host terminal: shows the emulated 80x25 screen at the top left of the
// real terminal and names the keys of the real keyboard, with the control
// strings and key strings of the terminal's terminfo description.
//
// The real terminal is left alone until the program first waits for a key or
// asks whether one is waiting. Then it is taken (HostTty: its settings as
// they were kept, the program's own modes put; HostSignals: the signals that
// give it back or are acted on where the program waits), and from then on
// every wait for a key first brings the real screen up to date (HostScreen).
// The end of the program, a terminating signal or a crash gives it back
// exactly as it was.

#include "platform/host/HostTerminal.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/host/Cp437.h"
#include "platform/host/HostKeys.h"
#include "platform/host/HostScreen.h"
#include "platform/host/HostSignals.h"
#include "platform/host/HostTerminalParts.h"
#include "platform/host/HostTerminfo.h"
#include "platform/host/HostTty.h"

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

// The real terminal's size, as last measured (when the screen started, and
// after every resize and continue).
int TerminalLines = 0;
int TerminalColumns = 0;

// The terminal is too small for the screen: a notice shows in its place.
bool NoticeShown = false;

// While the terminal is given back at the end, a write that fails only
// stops the writing: the program is ending anyway.
bool Ending = false;

// Stopped while a frame was being sent: the rest of that frame is dropped,
// and the whole screen is drawn again once the frame is done.
bool DroppingFrame = false;

// A hang-up or an error on either side of the terminal means it is gone.
constexpr short Broken = POLLHUP | POLLERR | POLLNVAL;

[[noreturn]] void TerminalGone();

// The terminal takes no output now (a slow or stalled link): waits for room
// with the noted signals at hand. A stop is obeyed at once, so that the
// shell gets its terminal back, whatever the output does; a continue or a
// resize waits for the frame to be sent.
void WaitForRoom() {
    struct pollfd out = {HostTtyOut(), POLLOUT, 0};
    int ready = ppoll(&out, 1, nullptr, HostWaitMask());
    if (ready > 0 && (out.revents & Broken)) {
        if (Ending) {
            DroppingFrame = true;
            return;
        }
        TerminalGone();
    }
    if (!Ending && HostTakeStop()) {
        HostStopHere();
        DroppingFrame = true;
    }
}

// Whole bytes to the terminal: one write per refresh, unless the terminal
// takes less at a time. A terminal that is full is waited for; one whose
// writes fail is gone, and that ends the program.
void WriteToTerminal(const char* bytes, size_t length) {
    while (length > 0 && !DroppingFrame) {
        ssize_t written = HostTtyWriteNow(bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            WaitForRoom();
            continue;
        }
        if (Ending)
            return;
        TerminalGone();
    }
}

// The real terminal's size as the terminal reports it, else as its
// description (with LINES and COLUMNS) had it when it was loaded.
void MeasureTerminal() {
    struct winsize window;
    if (ioctl(HostTtyOut(), TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        TerminalLines = window.ws_row;
        TerminalColumns = window.ws_col;
    } else {
        TerminalLines = TerminfoNumber("lines");
        TerminalColumns = TerminfoNumber("cols");
    }
}

// Whether the emulated screen's rows stay where they are drawn when the
// program ends: on a terminal without an alternate screen, whose normal
// screen is standard output's, showing the screen (not the notice). The rows
// above the emulated cursor are then already the plain lines to leave.
bool ScreenStaysAsLines() {
    return RealScreenStarted && !HostTtyHasAlternateScreen() && !NoticeShown &&
           HostTtyOutIsStandardOutput();
}

// Leaves full-screen mode at the end of the program: the whole screen
// scrolls again and the cursor shows, on the last line (on the emulated
// cursor's row where the screen stays as lines), then the keypad's normal
// mode and the normal screen, in one write with what the screen still holds
// to draw; then the settings as they were.
void EndFullScreen() {
    Ending = true;
    DroppingFrame = false;
    if (RealScreenStarted) {
        ControlBytes end = HostTtyEndBytes();
        if (ScreenStaysAsLines()) {
            int row = Frame.CursorRow < TerminalLines ? Frame.CursorRow : TerminalLines;
            end.AddCapability("cup", row > 0 ? row - 1 : 0, 0);
        }
        RealScreen.Leave(end.Bytes, end.Length);
        RealScreenStarted = false;
        HostTtyGiveBackSettings();
    } else {
        HostTtyGiveBack();
    }
    Taken = false;
}

// Whatever way the program leaves (exit from anywhere), the terminal does not
// stay raw.
struct TerminalGuard {
    ~TerminalGuard() {
        if (Taken)
            EndFullScreen();
        HostTtyGiveBack();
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
    for (const KeyCapability& capability : KeyCapabilities)
        Decoder.AddKeyString(TerminfoString(capability.Name), capability.Key);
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

void PaintFrame() {
    if (Paint != nullptr) {
        Paint(Frame);
    } else {
        memset(&Frame, 0, sizeof Frame);
    }
}

// Writes all of a buffer to standard output.
bool WriteOut(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// What the emulated screen shows above its cursor, left in the normal screen
// as plain lines: the usage text, the "Cannot Open " lines, the last page.
// False when standard output did not take them all.
bool LeaveLines() {
    PaintFrame();
    static char text[25 * (80 * 4 + 1)];
    size_t length = HostFrameLines(Frame, text, sizeof text);
    // In one write, after whatever standard output holds: through stdio a
    // terminal would take them a line at a time.
    const bool flushed = fflush(stdout) == 0;
    return WriteOut(text, length) && flushed;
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
    HostTtyGiveBack();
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
    char why[256];
    if (!HostTtyChoose(why, sizeof why) || !HostStackUsable(HostStackNeeded, why, sizeof why))
        Refuse(why);
    ChooseUtf8Locale();
    if (!HostTerminalUsable(HostTtyOut(), why, sizeof why))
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
    HostSignalsInstall();
    MeasureTerminal();
    LoadKeyStrings();
    HostTtyTakeOver(TerminalLines);
    Taken = true;
    const ControlBytes& fullScreen = HostTtyFullScreenBytes();
    WriteToTerminal(fullScreen.Bytes, fullScreen.Length);
}

// A terminal smaller than the emulated screen shows, in its place, a notice
// of the size needed and the size it has, until it is large enough. While the
// notice shows, Q (either case) reaches the machine, so that it quits; every
// other key rings the bell and is dropped, so that nothing changes unseen.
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

void TakeBack();

// Brings the real terminal up to date with the emulated screen (or the
// notice in its place), drawn by the host itself over the terminal's control
// strings; with send false the bytes wait for what comes next.
void Draw(bool send = true) {
    if (!Taken)
        return;
    if (!RealScreenStarted) {
        RealScreen.Start(HostScreenStringsOfTerminal(), TerminalLines, TerminalColumns,
                         WriteToTerminal);
        RealScreenStarted = true;
    }
    NoticeShown = TerminalLines < HostScreen::Rows || TerminalColumns < HostScreen::Columns;
    if (NoticeShown) {
        PaintNotice(NoticeFrame);
        RealScreen.Show(NoticeFrame, send);
    } else {
        PaintFrame();
        RealScreen.Show(Frame, send);
    }
    if (DroppingFrame) {
        // Stopped while the frame went out: what the terminal shows is
        // unknown now.
        DroppingFrame = false;
        TakeBack();
    }
}

// The whole real screen is drawn again, at the terminal's size now.
void Redraw() {
    if (!Taken)
        return;
    MeasureTerminal();
    RealScreen.Forget(TerminalLines, TerminalColumns);
    Draw();
}

// Continued after a stop, whoever stopped it: the shell has put the terminal
// in its own modes and may have drawn over the screen. The program's modes
// come back and the whole screen is drawn again.
void TakeBack() {
    if (!Taken)
        return;
    HostTtyTakeBack();
    const ControlBytes& fullScreen = HostTtyFullScreenBytes();
    WriteToTerminal(fullScreen.Bytes, fullScreen.Length);
    Redraw();  // the screen, the cursor and the attributes are unknown again
}

// The terminal changed its size: the bytes that give it back follow the new
// size, and the screen is drawn again.
void Resize() {
    if (!Taken)
        return;
    MeasureTerminal();
    HostTtyResized(TerminalLines);
    Redraw();
}

// Acts on the stops, continues and resizes noted meanwhile.
void ActOnSignals() {
    if (HostTakeStop()) {
        HostStopHere();
        TakeBack();
    }
    if (HostTakeContinue())
        TakeBack();
    if (HostTakeResize())
        Resize();
}

// Waits until input comes, the time runs out (nullptr: never), or a noted
// signal arrives; a terminal gone ends the program. True when input waits
// to be read.
bool WaitForInput(const struct timespec* timeout, bool wantInput) {
    struct pollfd ends[2] = {
        {HostTtyIn(), static_cast<short>(wantInput ? POLLIN : 0), 0},
        {HostTtyOut(), 0, 0},
    };
    int ready = ppoll(ends, 2, timeout, HostWaitMask());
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
        ActOnSignals();
        const bool waiting = Decoder.Waiting();
        if (!WaitForInput(waiting ? &escape : wait ? nullptr : &now, true)) {
            if (HostSignalsNoted())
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
        ssize_t count = read(HostTtyIn(), bytes, sizeof bytes);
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

namespace {

// Typeahead: whether a key is already waiting, read ahead without waiting
// for one. While keys wait, the screen is not drawn: every command runs, in
// order, and the frame is drawn once the keys typed ahead (a burst of key
// repeat, a paste, keys typed ahead of a slow link) have all been taken, so
// that the terminal is sent only what is left to see.
bool KeyAhead() {
    while (!HaveWaitingKey && ReadHostKey(WaitingKey, false))
        HaveWaitingKey = NoticePasses(WaitingKey);
    return HaveWaitingKey;
}

// Brings the real terminal up to date unless keys wait to be taken.
void DrawUnlessKeyAhead() {
    if (!KeyAhead())
        Draw();
}

}  // namespace

bool HostKeyWaiting() {
    TakeOver();
    DrawUnlessKeyAhead();
    return HaveWaitingKey;
}

HostKey HostTakeKey() {
    TakeOver();
    DrawUnlessKeyAhead();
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
    // The noted signals are blocked outside the waits: a wait that ends at
    // once lets those pending be delivered, then they are acted on.
    const struct timespec none = {0, 0};
    ppoll(nullptr, 0, &none, HostWaitMask());
    ActOnSignals();
}

void HostBell() {
    if (Taken) {
        DrawUnlessKeyAhead();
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
        const bool staysAsLines = ScreenStaysAsLines();
        EndFullScreen();
        if (staysAsLines)
            return true;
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
        if (HostSignalsNoted()) {
            ActOnSignals();
            continue;
        }
        return;
    }
}
