// The real terminal's screen, as the host terminal shows the emulated one:
// taking the terminal over, drawing the emulated screen on it (or a notice
// in its place where the terminal is too small), acting on the stops,
// continues and resizes noted meanwhile, and giving the terminal back with
// the plain lines the screen leaves behind.

#include "platform/host/terminal/HostDisplay.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/terminal/HostScreen.h"
#include "platform/host/terminal/HostSignals.h"
#include "platform/host/terminal/HostTerminalParts.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "platform/host/terminal/HostTty.h"
#include "platform/host/terminal/HostUtf8.h"

namespace {

// Where the display is in its life: the terminal is ours while Taken or
// showing, from TakeOver until the end gives it back (or it goes away). Each
// change of phase goes through Enter.
enum class Phase {
    NotTaken,       // the terminal is as the program found it
    Taken,          // ours: full screen, raw keys; the real screen not started
    ShowingScreen,  // ours; the real screen started, showing the emulated one
    ShowingNotice,  // ours; the notice of a terminal of the wrong size in its place
    Ending,         // being given back: a write that fails only stops the writing
    Ended,          // given back at the end of the program
};

// The real terminal as the display draws on it.
struct Display {
    Phase Now = Phase::NotTaken;
    // The real screen as drawn, and the bytes that bring it up to date.
    // Started on the first Draw after the terminal is taken over.
    HostScreen RealScreen;
    HostFrame Frame;
    HostFrame NoticeFrame;
    // The real terminal's size, as last measured (when the screen started,
    // and after every resize and continue).
    int TerminalLines = 0;
    int TerminalColumns = 0;
    // The rest of what goes out now is dropped: stopped while a frame was
    // being sent, or the terminal broke while it was being given back.
    bool Dropping = false;
    // Continued after a stop: the program's modes come back at the next draw.
    bool ModesDue = false;
    // What the terminal shows is unknown (stopped, continued, resized): the
    // next draw measures it and draws the whole screen again.
    bool WholeRedrawDue = false;
};

Display Shown;

// This run: the machine shown, the program's name, and what the display
// keeps for after the end.
struct Program {
    HostPaint Paint = nullptr;
    const char* Name = "vuer";
    // Checked once that the terminal can show the screen.
    bool TerminalChecked = false;
    // The lines of the start-up have been left in the normal screen; lost
    // when standard output did not take them all.
    bool StartLinesLeft = false;
    bool StartLinesLost = false;
    // A line told while the terminal is taken, for standard error once it
    // has been given back.
    char Told[256] = {};
    bool HaveTold = false;
};

Program Run;

bool Ours() {
    return Shown.Now == Phase::Taken || Shown.Now == Phase::ShowingScreen ||
           Shown.Now == Phase::ShowingNotice;
}

bool GivingBack() {
    return Shown.Now == Phase::Ending || Shown.Now == Phase::Ended;
}

// The one place the phase changes. Taking the terminal and starting to give
// it back begin with nothing dropped and nothing due.
void Enter(Phase next) {
    if (next == Phase::Taken || next == Phase::Ending) {
        Shown.Dropping = false;
        Shown.ModesDue = false;
        Shown.WholeRedrawDue = false;
    }
    Shown.Now = next;
}

void SayTold() {
    if (Run.HaveTold) {
        Run.HaveTold = false;
        fprintf(stderr, "%s: %s\n", Run.Name, Run.Told);
    }
}

// A hang-up or an error on either side of the terminal means it is gone.
constexpr short Broken = POLLHUP | POLLERR | POLLNVAL;

[[noreturn]] void ExitTerminalGone();

// The terminal takes no output now (a slow or stalled link): waits for room
// with the noted signals at hand. A stop is obeyed at once, so that the
// shell gets its terminal back, whatever the output does; the rest of the
// frame is then dropped, and the next draw takes the terminal back and
// draws the whole screen. A continue or a resize waits for the frame to be
// sent. False when the frame is dropped.
bool WaitForRoom() {
    struct pollfd out = {HostTtyOut(), POLLOUT, 0};
    int ready = ppoll(&out, 1, nullptr, HostWaitMask());
    if (ready > 0 && (out.revents & Broken)) {
        if (!GivingBack())
            ExitTerminalGone();
        Shown.Dropping = true;
    } else if (!GivingBack() && HostTakeStop()) {
        HostStopHere();
        Shown.Dropping = true;
        Shown.ModesDue = true;
        Shown.WholeRedrawDue = true;
    }
    return !Shown.Dropping;
}

// Whole bytes to the terminal: one write per refresh, unless the terminal
// takes less at a time. A terminal that is full is waited for; one whose
// writes fail is gone, and that ends the program.
void WriteToTerminal(const char* bytes, size_t length) {
    if (!Shown.Dropping && !HostTtyWrite(bytes, length, WaitForRoom) && !GivingBack())
        ExitTerminalGone();
}

// The real terminal's size as the terminal reports it, else as its
// description (with LINES and COLUMNS) had it when it was loaded.
void MeasureTerminal() {
    struct winsize window;
    if (ioctl(HostTtyOut(), TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
        Shown.TerminalLines = window.ws_row;
        Shown.TerminalColumns = window.ws_col;
    } else {
        Shown.TerminalLines = TerminfoNumber("lines");
        Shown.TerminalColumns = TerminfoNumber("cols");
    }
}

// Whether the emulated screen's rows stay where they are drawn when the
// program ends: on a terminal without an alternate screen, whose normal
// screen is standard output's, showing the screen (not the notice). The rows
// above the emulated cursor are then already the plain lines to leave.
bool ScreenStaysAsLines(Phase phase) {
    return phase == Phase::ShowingScreen && !HostTtyHasAlternateScreen() &&
           HostTtyOutIsStandardOutput();
}

// Leaves full-screen mode at the end of the program: the whole screen
// scrolls again and the cursor shows, on the last line (on the emulated
// cursor's row where the screen stays as lines), then the keypad's normal
// mode and the normal screen, in one write with what the screen still holds
// to draw; then the settings as they were.
void EndFullScreen() {
    const Phase was = Shown.Now;
    Enter(Phase::Ending);
    if (was == Phase::ShowingScreen || was == Phase::ShowingNotice) {
        ControlBytes end = HostTtyEndBytes();
        if (ScreenStaysAsLines(was)) {
            const int lines = Shown.TerminalLines;
            int row = Shown.Frame.CursorRow < lines ? Shown.Frame.CursorRow : lines;
            end.AddCapability("cup", row > 0 ? row - 1 : 0, 0);
        } else if (was == Phase::ShowingNotice && !HostTtyHasAlternateScreen()) {
            end.AddCapability("clear");  // the notice goes, on the only screen there is
        }
        Shown.RealScreen.Leave(end.Bytes, end.Length);
        HostTtyGiveBackSettings();
    } else {
        HostTtyGiveBack();
    }
    Enter(Phase::Ended);
}

// Whatever way the program leaves (exit from anywhere), the terminal does not
// stay raw.
struct TerminalGuard {
    ~TerminalGuard() {
        if (Ours())
            EndFullScreen();
        HostTtyGiveBack();
    }
} Guard;

void PaintFrame() {
    if (Run.Paint != nullptr) {
        Run.Paint(Shown.Frame);
    } else {
        memset(&Shown.Frame, 0, sizeof Shown.Frame);
    }
}

// Writes all of a buffer to standard output. Where its description is
// non-blocking (another program on the same pipe or terminal may leave it
// so), what it takes no room for now waits for room, as a blocking write
// would wait.
bool WriteOut(const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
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
    size_t length = HostFrameLines(Shown.Frame, text, sizeof text);
    // In one write, after whatever standard output holds: through stdio a
    // terminal would take them a line at a time.
    const bool flushed = fflush(stdout) == 0;
    return WriteOut(text, length) && flushed;
}

// The program cannot show its screen here: the lines the machine wrote so
// far are kept, then one line says why, and the program ends with status 1.
[[noreturn]] void Refuse(const char* why) {
    LeaveLines();
    fprintf(stderr, "%s: %s\n", Run.Name, why);
    exit(1);
}

// The terminal is gone (end of input, a hang-up, a read or a write that
// fails): the settings go back as far as the terminal still takes them, one
// line says so, and the program ends with status 1.
[[noreturn]] void ExitTerminalGone() {
    Enter(Phase::NotTaken);  // nothing more is drawn on a terminal that is not there
    HostTtyGiveBack();
    SayTold();
    fprintf(stderr, "%s: the terminal went away\n", Run.Name);
    exit(1);
}

// Checks, once, that the program can show its screen on the real terminal,
// without changing anything there; refuses with the reason when not.
void CheckTerminal() {
    if (Run.TerminalChecked)
        return;
    fflush(stdout);
    char why[256];
    if (!HostTtyChoose(why, sizeof why) || !HostStackUsable(HostStackNeeded, why, sizeof why))
        Refuse(why);
    if (!HostTerminalUsable(HostTtyOut(), why, sizeof why))
        Refuse(why);
    Run.TerminalChecked = true;
}

// Takes the terminal: the program's own modes, the alternate screen and the
// keypad's application mode. The screen itself is blanked and drawn by the
// first Draw.
void TakeOver() {
    CheckTerminal();
    HostSignalsInstall();
    MeasureTerminal();
    HostTtyTakeOver(Shown.TerminalLines);
    Enter(Phase::Taken);
    const ControlBytes& fullScreen = HostTtyFullScreenBytes();
    WriteToTerminal(fullScreen.Bytes, fullScreen.Length);
}

// A terminal smaller than the emulated screen shows, in its place, a notice
// of the size needed and the size it has, until it is large enough; so does
// one resized to more rows or columns than the program takes on at the
// start (HostLargestSide), until it is that small again. While the notice
// shows, Q (either case) reaches the machine, so that it quits; every other
// key rings the bell and is dropped, so that nothing changes unseen.
bool TerminalTooLarge() {
    return Shown.TerminalLines > HostLargestSide || Shown.TerminalColumns > HostLargestSide;
}

bool TerminalTooSmall() {
    return Shown.TerminalLines < HostScreen::FrameRows ||
           Shown.TerminalColumns < HostScreen::FrameColumns;
}

void PaintNotice(HostFrame& frame) {
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row)
            cell = HostCell{U' ', false};
    }
    char lines[3][80];
    if (TerminalTooLarge()) {
        snprintf(lines[0], sizeof lines[0], "%s: at most %dx%d can be shown,", Run.Name,
                 HostLargestSide, HostLargestSide);
        snprintf(lines[2], sizeof lines[2], "Make it smaller, or press Q to quit.");
    } else {
        snprintf(lines[0], sizeof lines[0], "%s: the screen needs 80x25,", Run.Name);
        snprintf(lines[2], sizeof lines[2], "Enlarge it, or press Q to quit.");
    }
    const int columns = Shown.TerminalColumns;
    snprintf(lines[1], sizeof lines[1], "the terminal has %dx%d.", columns, Shown.TerminalLines);
    // Each line is broken between words where the terminal is narrower.
    const int width = columns < HostScreen::FrameColumns ? columns : HostScreen::FrameColumns;
    int row = 0;
    for (const char* line : lines) {
        const char* rest = line;
        while (*rest != '\0' && row < HostScreen::FrameRows) {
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

// Starts the real screen the first time it is drawn on or its bell rings.
void StartScreen() {
    if (Shown.Now == Phase::Taken) {
        Shown.RealScreen.Start(HostScreenStringsOfTerminal(), Shown.TerminalLines,
                               Shown.TerminalColumns, WriteToTerminal);
        Enter(Phase::ShowingScreen);
    }
}

// What is due before a frame: after a stop the program's modes come back
// (the shell has put the terminal in its own and may have drawn over the
// screen), and where what the terminal shows is unknown the whole screen is
// drawn again, at the terminal's size now.
void CatchUp() {
    Shown.Dropping = false;
    if (Shown.ModesDue) {
        Shown.ModesDue = false;
        HostTtyTakeBack();
        const ControlBytes& fullScreen = HostTtyFullScreenBytes();
        WriteToTerminal(fullScreen.Bytes, fullScreen.Length);
    }
    if (Shown.WholeRedrawDue) {
        Shown.WholeRedrawDue = false;
        MeasureTerminal();
        Shown.RealScreen.Forget(Shown.TerminalLines, Shown.TerminalColumns);
    }
}

// Brings the real terminal up to date with the emulated screen (or the
// notice in its place), drawn by the host itself over the terminal's control
// strings; with send false the bytes wait for what comes next. A frame
// dropped by a stop leaves the terminal due to be taken back and drawn
// whole, which the next pass does.
void Draw(bool send = true) {
    if (!Ours())
        return;
    StartScreen();
    do {
        CatchUp();
        if (TerminalTooSmall() || TerminalTooLarge()) {
            Enter(Phase::ShowingNotice);
            PaintNotice(Shown.NoticeFrame);
            Shown.RealScreen.Show(Shown.NoticeFrame, send);
        } else {
            Enter(Phase::ShowingScreen);
            PaintFrame();
            Shown.RealScreen.Show(Shown.Frame, send);
        }
    } while (Shown.Dropping);
}

// Continued after a stop, whoever stopped it: the program's modes come back
// and the whole screen is drawn again.
void TakeBack() {
    if (!Ours())
        return;
    Shown.ModesDue = true;
    Shown.WholeRedrawDue = true;
    Draw();
}

// The terminal changed its size: the bytes that give it back follow the new
// size, and the screen is drawn again.
void Resize() {
    if (!Ours())
        return;
    MeasureTerminal();
    HostTtyResized(Shown.TerminalLines);
    Shown.WholeRedrawDue = true;
    Draw();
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

void HostDisplayAttach(HostPaint paint, const char* programName) {
    Run.Paint = paint;
    if (programName != nullptr)
        Run.Name = programName;
}

bool HostDisplayAttached() {
    return Run.Paint != nullptr;
}

void HostDisplayCheckAndLeaveStartLines() {
    CheckTerminal();
    // The lines written before viewing begins ("Cannot Open " and a name)
    // go to the normal screen now, before the screen is taken, so that they
    // are still there when the program ends.
    if (!Run.StartLinesLeft) {
        Run.StartLinesLeft = true;
        if (!LeaveLines())
            Run.StartLinesLost = true;
    }
}

bool HostDisplayTakeOver() {
    if (Ours())
        return false;
    TakeOver();
    return true;
}

bool HostDisplayTaken() {
    return Ours();
}

void HostDisplayDraw() {
    Draw();
}

bool HostDisplayNoticeShown() {
    return Shown.Now == Phase::ShowingNotice;
}

void HostDisplayTell(const char* line) {
    if (Ours()) {
        snprintf(Run.Told, sizeof Run.Told, "%s", line);
        Run.HaveTold = true;
        return;
    }
    fflush(stdout);
    fprintf(stderr, "%s: %s\n", Run.Name, line);
}

void HostDisplayBell() {
    // Keys typed before the first frame each ring too: the screen's strings,
    // the bell's among them, are there from the first bell on.
    if (Ours())
        StartScreen();
    Shown.RealScreen.Bell();
}

void HostDisplayActOnSignals() {
    ActOnSignals();
}

void HostDisplayExitGone() {
    ExitTerminalGone();
}

bool HostDisplayEnd() {
    bool left = true;
    if (Ours()) {
        Draw(false);
        // Ended at the notice of a terminal too small, the program leaves
        // nothing behind: the screen it holds was never seen.
        const bool leavesLines =
            !ScreenStaysAsLines(Shown.Now) && Shown.Now != Phase::ShowingNotice;
        EndFullScreen();
        if (leavesLines)
            left = LeaveLines();
    } else {
        left = LeaveLines();
    }
    SayTold();
    return left && !Run.StartLinesLost;
}
