// The host terminal's life on a real pseudo-terminal: a small program (a
// child process, its machine a frame of a few rows) takes the terminal,
// draws, reads keys, rings, tells, and gives the terminal back; the test
// reads every byte it sends, sets the terminal's size, sends it signals and
// closes the terminal under it. The bytes are those of the terminal's own
// description (xterm, and vt100 for a terminal without an alternate screen).

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/host/terminal/HostTerminal.h"
#include "tests/host/TerminalModel.h"

namespace {

// The program runs in the leader's group, outside any job, as under a
// shell without job control: the kernel drops the stops sent to it.
bool NotAJob = false;

// Descriptors a program is given: the terminal its keys come from, the
// standard output it leaves its rows on.
int KeysTerminal = -1;
int Output = -1;

// The child's machine: rows of text above its cursor, and the last key seen.
struct Machine {
    const char* Rows[3] = {"first row", "second row", nullptr};
    char LastKey[32] = "";
    struct termios AtStart = {};
    int OutFlags = 0;
    int Pages = 0;  // pages of letters shown so far
} Shows;

// The letter a page of letters shows in a cell: no row or column repeats
// another's, nor the page before's, so that each page is drawn whole.
char PageLetter(int page, int row, int column) {
    const unsigned mixed =
        (static_cast<unsigned>(page) * 2654435761u) ^
        (static_cast<unsigned>(row) * 40503u + static_cast<unsigned>(column)) * 2246822519u;
    return static_cast<char>('A' + (mixed >> 13) % 26);
}

void PaintMachine(HostFrame& frame) {
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row)
            cell = HostCell{U' ', false};
    }
    if (Shows.Pages > 0) {
        for (int r = 0; r < 24; ++r) {
            for (int c = 0; c < 80; ++c)
                frame.Cells[r][c].Glyph = static_cast<unsigned char>(PageLetter(Shows.Pages, r, c));
        }
        frame.CursorRow = 25;
        frame.CursorColumn = 1;
        frame.CursorVisible = true;
        return;
    }
    int row = 0;
    for (const char* text : Shows.Rows) {
        if (text == nullptr)
            break;
        for (int c = 0; text[c] != '\0'; ++c)
            frame.Cells[row][c].Glyph = static_cast<unsigned char>(text[c]);
        ++row;
    }
    if (Shows.LastKey[0] != '\0') {
        for (int c = 0; Shows.LastKey[c] != '\0'; ++c)
            frame.Cells[row][c].Glyph = static_cast<unsigned char>(Shows.LastKey[c]);
        ++row;
    }
    frame.CursorRow = row + 1;
    frame.CursorColumn = 1;
    frame.CursorVisible = true;
}

bool SettingsAsAtStart() {
    struct termios now;
    const struct termios& was = Shows.AtStart;
    if (tcgetattr(STDOUT_FILENO, &now) != 0)
        return false;
    return now.c_iflag == was.c_iflag && now.c_oflag == was.c_oflag && now.c_cflag == was.c_cflag &&
           now.c_lflag == was.c_lflag && memcmp(now.c_cc, was.c_cc, sizeof now.c_cc) == 0;
}

// Recurses until the stack overflows.
volatile bool Deeper = true;
int Overflow(int depth) {
    volatile char room[1024];
    room[0] = static_cast<char>(depth);
    return Deeper ? Overflow(depth + 1) + room[0] : room[0];
}

// The signals blocked now, as a number whose bit n - 1 stands for signal n.
unsigned long long BlockedNow() {
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    unsigned long long bits = 0;
    for (int s = 1; s <= 64 && s < NSIG; ++s) {
        if (sigismember(&now, s) == 1)
            bits |= 1ull << (s - 1);
    }
    return bits;
}

// The child's program: q quits (exit 0, 3 when the settings did not come
// back, 4 when the lines could not be left, 5 when standard output's flags
// did not), e shows "ended" and quits, b rings, t tells a line, p
// pauses, l works long, o overflows its stack, w waits for a key without reading it, f shows
// the next page of letters, S attends to signals many times over, as a long folder read does,
// V asks for the check made before viewing (as a screen cleared does), m shows the signals
// blocked while a key is acted on ("held" and their bits in hex), any other character is
// shown as "key: c" (with Alt as "alt: c"), any other key as its number.
[[noreturn]] void Viewer() {
    HostTerminalAttach(PaintMachine, "vuer-test");
    for (;;) {
        HostKey key = HostTakeKey();
        if (key.Name == HostKeyName::Char && key.Char == 'e')
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "ended");
        if (key.Name == HostKeyName::Char &&
            (key.Char == 'q' || key.Char == 'Q' || key.Char == 'e')) {
            bool left = HostTerminalEnd();
            const bool flagsBack = fcntl(STDOUT_FILENO, F_GETFL) == Shows.OutFlags;
            exit(!SettingsAsAtStart() ? 3 : !left ? 4 : !flagsBack ? 5 : 0);
        }
        if (key.Name == HostKeyName::Char && key.Char == 'b') {
            HostBell();
        } else if (key.Name == HostKeyName::Char && key.Char == 't') {
            HostTerminalTell("told while viewing");
        } else if (key.Name == HostKeyName::Char && key.Char == 'p') {
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "pausing");
            WaitMilliseconds(1200);
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "paused");
        } else if (key.Name == HostKeyName::Char && key.Char == 'l') {
            // Long work that waits for no key, until the terminal has 30 rows.
            struct winsize size = {};
            while (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 30) {
                HostTerminalActOnSignals();
                struct timespec pause = {0, 5 * 1000000L};
                nanosleep(&pause, nullptr);
            }
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "worked");
        } else if (key.Name == HostKeyName::Char && key.Char == 'S') {
            // With no signal to act on, each look costs next to nothing.
            for (int look = 0; look < 200; ++look)
                HostTerminalActOnSignals();
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "attended");
        } else if (key.Name == HostKeyName::Char && key.Char == 'V') {
            HostTerminalCheckBeforeViewing();
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "checked");
        } else if (key.Name == HostKeyName::Char && key.Char == 'f') {
            ++Shows.Pages;
        } else if (key.Name == HostKeyName::Char && key.Char == 'm') {
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "held %llx", BlockedNow());
        } else if (key.Name == HostKeyName::Char && key.Char == 'o') {
            Overflow(1);
        } else if (key.Name == HostKeyName::Char && key.Char == 'w') {
            // Asks whether a key waits until one does; errno left by
            // whatever came before says nothing about the waits.
            for (errno = ENOENT; !HostKeyWaiting(); errno = ENOENT) {
                struct timespec pause = {0, 5 * 1000000L};
                nanosleep(&pause, nullptr);
            }
            key = HostTakeKey();
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "then: %c", static_cast<char>(key.Char));
        } else if (key.Name == HostKeyName::Char) {
            const char32_t c = key.Char;
            snprintf(Shows.LastKey, sizeof Shows.LastKey,
                     key.Alt    ? "alt: %c"
                     : c < 0x20 ? "key: ^%c"
                                : "key: %c",
                     static_cast<char>(c < 0x20 ? c + 0x40 : c));
        } else {
            snprintf(Shows.LastKey, sizeof Shows.LastKey, "key #%d", static_cast<int>(key.Name));
        }
    }
}

// The lines of the start-up ("Cannot Open " and a name) shown before
// viewing begins, then viewing.
[[noreturn]] void StartLinesThenViewer() {
    HostTerminalAttach(PaintMachine, "vuer-test");
    Shows.Rows[0] = "Cannot Open nothing.txt";
    Shows.Rows[1] = nullptr;
    // As a machine that clears its screen more than once before its first
    // key: the lines are left once.
    HostTerminalCheckBeforeViewing();
    HostTerminalCheckBeforeViewing();
    Shows.Rows[0] = "first row";
    Shows.Rows[1] = "second row";
    Viewer();
}

// Viewing where the terminal cannot be opened again (as after su): the
// screen goes through standard output's own description.
[[noreturn]] void ViewerThatCannotOpenItsTerminal() {
    chmod(ttyname(STDOUT_FILENO), 0);
    // Flags of the shell's own, which the program must leave as they are.
    fcntl(STDOUT_FILENO, F_SETFL, O_APPEND);
    Shows.OutFlags = fcntl(STDOUT_FILENO, F_GETFL);
    if (geteuid() == 0 && setuid(65534) != 0)
        _exit(98);
    Viewer();
}

// Viewing with SIGUSR2 and every fault ignored from the start.
const int Faults[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
[[noreturn]] void ViewerIgnoringSignals() {
    signal(SIGUSR2, SIG_IGN);
    for (int fault : Faults)
        signal(fault, SIG_IGN);
    Viewer();
}

// Asks whether a key waits before any is read, as a scroll's first step
// does; the terminal is taken and drawn on by the asking.
[[noreturn]] void AskFirstThenViewer() {
    HostTerminalAttach(PaintMachine, "vuer-test");
    for (errno = ENOENT; !HostKeyWaiting(); errno = ENOENT) {
        struct timespec pause = {0, 5 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    const HostKey key = HostTakeKey();
    snprintf(Shows.LastKey, sizeof Shows.LastKey, "first: %c", static_cast<char>(key.Char));
    Viewer();
}

// Viewing with signals blocked from the start, as a parent may leave them:
// one that ends the program, one nothing uses, and the three the program
// notes (a continue, a resize, a stop).
const int BlockedOnEntry[] = {SIGINT, SIGUSR1, SIGCONT, SIGWINCH, SIGTSTP};
[[noreturn]] void ViewerWithSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : BlockedOnEntry)
        sigaddset(&blocked, s);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    Viewer();
}

// A bell and a line told before the terminal is taken, then viewing.
[[noreturn]] void RingAndTellThenViewer() {
    HostTerminalAttach(PaintMachine, "vuer-test");
    HostBell();
    HostTerminalTell("told before viewing");
    Viewer();
}

// Keys from a terminal of their own (standard input), the screen and the
// messages on another (standard output and standard error).
[[noreturn]] void ViewerWithKeysFromAnotherTerminal() {
    dup2(KeysTerminal, STDIN_FILENO);
    close(KeysTerminal);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    Viewer();
}

[[noreturn]] void ViewerWithKeysFromAnotherTerminalIgnoringHangUps() {
    signal(SIGHUP, SIG_IGN);
    ViewerWithKeysFromAnotherTerminal();
}

// Viewing once a line has come (in the shell's modes), so that the test can
// stall the terminal before the program takes it.
[[noreturn]] void ViewerAfterALine() {
    char line[16];
    ssize_t got = read(STDIN_FILENO, line, sizeof line);
    (void)got;
    Viewer();
}

// A machine whose rows fill the screen, each its number then the PC's
// double line (three bytes in UTF-8): more than a small pipe holds.
bool WideRows = false;
std::string WideRowsLeft() {
    std::string lines;
    for (int r = 0; r < 24; ++r) {
        lines += std::to_string(r);
        for (int c = static_cast<int>(std::to_string(r).size()); c < 80; ++c)
            lines += "\u2550";
        lines += "\n";
    }
    return lines;
}

void PaintWideRows(HostFrame& frame) {
    for (int r = 0; r < 25; ++r) {
        const std::string number = std::to_string(r);
        for (int c = 0; c < 80; ++c) {
            const char32_t glyph = c < static_cast<int>(number.size())
                                       ? static_cast<char32_t>(number[static_cast<size_t>(c)])
                                       : U'\u2550';
            frame.Cells[r][c] = HostCell{r < 24 ? glyph : U' ', false};
        }
    }
    frame.CursorRow = 25;
    frame.CursorColumn = 1;
    frame.CursorVisible = true;
}

// Ends without viewing, as after the usage screen: the rows above the
// cursor go to standard output (here a pipe, or a device that is full).
[[noreturn]] void EndWithoutViewing() {
    HostTerminalAttach(WideRows ? PaintWideRows : PaintMachine, "vuer-test");
    dup2(Output, STDOUT_FILENO);
    exit(HostTerminalEnd() ? 0 : 1);
}

// Viewing with hang-ups ignored (as under nohup): the terminal that goes
// away is seen in its input and output, not by a signal.
[[noreturn]] void ViewerIgnoringHangUps() {
    signal(SIGHUP, SIG_IGN);
    Viewer();
}

// Viewing a file that comes through standard input: the keys come from
// the controlling terminal.
[[noreturn]] void ViewerOfAPipe() {
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    close(nothing);
    Viewer();
}

// Viewing a file that comes through standard input in a session of its own,
// without a controlling terminal: there are no keys to read.
[[noreturn]] void ViewerOfAPipeWithoutAControllingTerminal() {
    if (setsid() < 0)
        _exit(97);
    ViewerOfAPipe();
}

// Viewing a file that comes through standard input, with standard output
// another terminal (given as Output).
[[noreturn]] void ViewerWithOutputOnAnotherTerminal() {
    dup2(Output, STDOUT_FILENO);
    close(Output);
    ViewerOfAPipe();
}

// Viewing in a background job that nobody waits for (its parent gone: an
// orphaned process group) on a terminal that holds off background output
// (stty tostop): every write fails (EIO), as on a terminal gone. This
// program stays, in the job the test started, until the viewer ends: 0
// when it ended by itself, 2 when it was still running after four seconds
// (and is ended, since nothing else would end it).
[[noreturn]] void ViewerInAnOrphanedBackgroundJob() {
    struct termios settings;
    tcgetattr(STDIN_FILENO, &settings);
    settings.c_lflag |= TOSTOP;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    tcsetpgrp(STDIN_FILENO, getpgid(getppid()));  // the shell's again
    int told[2];
    if (pipe(told) != 0)
        _exit(97);
    pid_t between = fork();
    if (between == 0) {
        const pid_t self = getpid();
        pid_t viewer = fork();
        if (viewer == 0) {
            setpgid(0, 0);
            // Orphaned once the process between has gone.
            for (int waited = 0; waited < 5000 && getppid() == self; ++waited) {
                struct timespec pause = {0, 1000000L};
                nanosleep(&pause, nullptr);
            }
            Viewer();
        }
        ssize_t sent = write(told[1], &viewer, sizeof viewer);
        (void)sent;
        _exit(0);
    }
    waitpid(between, nullptr, 0);
    pid_t viewer = -1;
    if (read(told[0], &viewer, sizeof viewer) != static_cast<ssize_t>(sizeof viewer))
        _exit(97);
    const std::string stat = "/proc/" + std::to_string(viewer) + "/stat";
    for (int waited = 0; waited < 400; ++waited) {
        char text[512] = "";
        int file = open(stat.c_str(), O_RDONLY);
        ssize_t n = file >= 0 ? read(file, text, sizeof text - 1) : -1;
        if (file >= 0)
            close(file);
        const char* end = n > 0 ? strrchr(text, ')') : nullptr;
        if (end == nullptr || end[2] == 'Z' || end[2] == 'X')
            _exit(0);
        struct timespec pause = {0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    kill(viewer, SIGKILL);
    _exit(2);
}

// Viewing with standard input closed: the keys come from the controlling
// terminal.
[[noreturn]] void ViewerWithInputClosed() {
    close(STDIN_FILENO);
    Viewer();
}

// The terminal settings a shell leaves: those of a new pseudo-terminal, or
// with reads that time out (stty min 0 time 2).
bool ReadsTimeOut = false;
struct termios ShellSettings() {
    int master, slave;
    struct termios settings = {};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(slave, &settings);
        if (ReadsTimeOut) {
            settings.c_cc[VMIN] = 0;
            settings.c_cc[VTIME] = 2;
        }
        close(slave);
        close(master);
    }
    return settings;
}

// xterm's strings for entering and leaving full-screen mode.
const std::string FullScreen = "\033[?1049h\033[22;0;0t\033[?1h\033=";
const std::string KeypadNormal = "\033[?1l\033>";
const std::string NormalScreen = "\033[?1049l\033[23;0;0t";

// What an xterm of the given size shows after the bytes, a row a string
// with its trailing blanks trimmed: played on the model without the strings
// of full-screen mode, since the model has one screen only.
void PlayOn(TerminalModel& model, std::string bytes) {
    for (const std::string& mode : {FullScreen, KeypadNormal + NormalScreen}) {
        for (size_t at; (at = bytes.find(mode)) != std::string::npos;)
            bytes.erase(at, mode.size());
    }
    model.Play(bytes);
}

std::vector<std::string> ScreenShown(const std::string& bytes, int lines = 25, int columns = 80) {
    TerminalModel model(lines, columns, true);
    PlayOn(model, bytes);
    std::vector<std::string> rows;
    for (int r = 0; r < lines; ++r) {
        std::string text;
        for (int c = 0; c < columns; ++c) {
            const char32_t glyph = model.At(r, c).Glyph;
            text += glyph < 0x80 ? static_cast<char>(glyph) : '?';
        }
        rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
}

std::string RowShown(const std::string& bytes, int row) {
    return ScreenShown(bytes)[static_cast<size_t>(row - 1)];
}

// One run of a child program on a pseudo-terminal of its own.
class PtyRun {
public:
    PtyRun(int rows, int columns, void (*program)(), const char* type = "xterm") {
        Shell = ShellSettings();
        int errors[2], job[2];
        EXPECT_EQ(pipe(errors), 0);
        EXPECT_EQ(pipe(job), 0);
        struct winsize size = {static_cast<unsigned short>(rows),
                               static_cast<unsigned short>(columns), 0, 0};
        // The test keeps a descriptor of the terminal of its own, to stall
        // it and to see what the program has read.
        EXPECT_EQ(openpty(&Master, &Slave, nullptr, &Shell, &size), 0);
        fflush(nullptr);  // none of the test's own output held in the child
        Leader = fork();
        if (Leader == 0) {
            close(Master);
            login_tty(Slave);
            dup2(errors[1], STDERR_FILENO);
            // Nothing of the test's stays open in the program but what it
            // is given (a terminal it keeps open would never go away).
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != job[1] && fd != KeysTerminal && fd != Output)
                    close(fd);
            }
            // As a shell starts a program: every signal at its default,
            // none blocked, whatever the test itself was started with.
            for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
                signal(signalNumber, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            setenv("TERM", type, 1);
            unsetenv("LINES");
            unsetenv("COLUMNS");
            tcgetattr(STDOUT_FILENO, &Shows.AtStart);
            Shows.OutFlags = fcntl(STDOUT_FILENO, F_GETFL);
            RunAsAJob(program, job[1]);
        }
        close(errors[1]);
        close(job[1]);
        Errors = errors[0];
        fcntl(Errors, F_SETFL, O_NONBLOCK);
        if (read(job[0], &Child, sizeof Child) != static_cast<ssize_t>(sizeof Child))
            Child = Leader;
        close(job[0]);
    }

    // The session's leader stands for a shell with job control: the program
    // runs as a job in the foreground, in a group of its own, so that a stop
    // stops it (the kernel drops one sent to a group without a parent in
    // its session). The leader ends as the program ends.
    [[noreturn]] static void RunAsAJob(void (*program)(), int tell) {
        pid_t child = fork();
        if (child == 0) {
            close(tell);
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (!NotAJob) {
                setpgid(0, 0);
                signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(STDIN_FILENO, getpid());
                signal(SIGTTOU, SIG_DFL);
            }
            program();
        }
        if (!NotAJob)
            setpgid(child, child);
        signal(SIGHUP, SIG_IGN);  // before the test goes on, which may hang up at once
        ssize_t told = write(tell, &child, sizeof child);
        (void)told;
        close(tell);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) {
            signal(WTERMSIG(status), SIG_DFL);
            raise(WTERMSIG(status));
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }

    ~PtyRun() {
        if (Leader > 0 && !Ended) {
            kill(Child, SIGKILL);
            kill(Leader, SIGKILL);
            waitpid(Leader, nullptr, 0);
        }
        if (Master >= 0)
            close(Master);
        if (Slave >= 0)
            close(Slave);
        close(Errors);
    }

    // Reads what the program sends until text comes after from (the whole
    // output when from is npos: after what was read so far), the terminal
    // closes, or five seconds pass (a program that hangs; polls of 50 ms
    // when told). True when it came.
    bool ReadUntil(const std::string& text, size_t from = 0, int polls = 100) {
        for (int waited = 0; waited < polls; ++waited) {
            if (Out.find(text, from) != std::string::npos)
                return true;
            if (!ReadSome(50))
                return Out.find(text, from) != std::string::npos;
        }
        return false;
    }

    // Reads until the terminal (xterm, 25x80) shows text on the row.
    bool ReadUntilRow(int row, const std::string& text) {
        for (int waited = 0; waited < 100; ++waited) {
            if (RowShown(Out, row) == text)
                return true;
            if (!ReadSome(50))
                break;
        }
        return RowShown(Out, row) == text;
    }

    // Reads until the terminal, of the given size, shows the rows.
    bool ReadUntilScreen(int lines, int columns, const std::vector<std::string>& rows) {
        for (int waited = 0; waited < 100; ++waited) {
            if (ScreenShown(Out, lines, columns) == rows)
                return true;
            if (!ReadSome(50))
                break;
        }
        return ScreenShown(Out, lines, columns) == rows;
    }

    void Send(const std::string& keys) {
        KeysRead = BytesRead() + static_cast<long>(keys.size());
        EXPECT_EQ(write(Master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    void Resize(int rows, int columns) {
        struct winsize size = {static_cast<unsigned short>(rows),
                               static_cast<unsigned short>(columns), 0, 0};
        ioctl(Master, TIOCSWINSZ, &size);
    }

    // Reads to the end of the output, then how the program ended.
    int Wait() {
        CloseSlave();
        size_t seen = Out.size();
        bool open = true;
        for (int quiet = 0, reads = 0; open && quiet < 200 && reads < 2000;
             seen = Out.size(), ++reads) {
            open = ReadSome(50);
            quiet = Out.size() == seen ? quiet + 1 : 0;
        }
        if (open) {
            ADD_FAILURE() << "the program did not end";
            kill(Child, SIGKILL);
        }
        int status = 0;
        waitpid(Leader, &status, 0);
        Ended = true;
        return status;
    }

    // The terminal goes away under the program; then how it ended.
    int HangUp() {
        // Gone as it is: a stalled terminal is not let go on first.
        close(Master);
        Master = -1;
        if (Slave >= 0)
            close(Slave);
        Slave = -1;
        // Ten seconds for it to end: one that reads on without end from
        // the terminal gone would hang the test.
        int status = 0;
        for (int waited = 0; waited < 500 && waitpid(Leader, &status, WNOHANG) == 0; ++waited) {
            struct timespec pause = {0, 20 * 1000000L};
            nanosleep(&pause, nullptr);
        }
        if (waitpid(Leader, &status, WNOHANG) == 0) {
            ADD_FAILURE() << "the program did not end";
            kill(Child, SIGKILL);
            waitpid(Leader, &status, 0);
        }
        Ended = true;
        return status;
    }

    std::string ErrorsSoFar() {
        char buffer[4096];
        ssize_t n;
        while ((n = read(Errors, buffer, sizeof buffer)) > 0)
            Said.append(buffer, static_cast<size_t>(n));
        return Said;
    }

    // The terminal takes no more output (as a stalled link), or takes it
    // again.
    void Stall(bool stalled) { tcflow(Slave, stalled ? TCOOFF : TCOON); }

    // The test's own descriptor of the terminal goes, so that the end of the
    // output is seen when the program's go; the terminal takes output.
    void CloseSlave() {
        if (Slave >= 0) {
            tcflow(Slave, TCOON);
            close(Slave);
        }
        Slave = -1;
    }

    // Waits until the program has read the keys sent and is in the state
    // (S: asleep; with the terminal stalled, it waits for room to write; T:
    // stopped). True when it is.
    bool InState(char wanted) {
        for (int waited = 0; waited < 200; ++waited) {
            const std::string stat = ProcFile("stat");
            const size_t end = stat.rfind(')');
            if (BytesRead() >= KeysRead && end != std::string::npos && end + 2 < stat.size() &&
                stat[end + 2] == wanted)
                return true;
            struct timespec pause = {0, 20 * 1000000L};
            nanosleep(&pause, nullptr);
        }
        return false;
    }

    // Waits, looking every millisecond, until the program has read the keys
    // sent last. True when it has.
    bool KeysReadSoon() {
        for (int waited = 0; waited < 5000; ++waited) {
            if (BytesRead() >= KeysRead)
                return true;
            struct timespec pause = {0, 1000000L};
            nanosleep(&pause, nullptr);
        }
        return false;
    }

    // Whether the program has read the keys sent last.
    bool KeysTaken() { return BytesRead() >= KeysRead; }

    // The signals the program blocks now (bit n - 1 for signal n).
    unsigned long long Blocked() {
        const std::string status = ProcFile("status");
        const size_t at = status.find("SigBlk:");
        return at == std::string::npos ? 0 : strtoull(status.c_str() + at + 7, nullptr, 16);
    }

    // The bytes the program has read so far (every read it made counts).
    long BytesRead() {
        const std::string io = ProcFile("io");
        const size_t at = io.find("rchar: ");
        return at == std::string::npos ? -1 : atol(io.c_str() + at + 7);
    }

    // The program's open descriptors, by what they are open on.
    std::vector<std::string> Descriptors() {
        std::vector<std::string> open;
        const std::string folder = "/proc/" + std::to_string(Child) + "/fd/";
        for (int fd = 0; fd < 64; ++fd) {
            char target[256];
            ssize_t n = readlink((folder + std::to_string(fd)).c_str(), target, sizeof target);
            if (n > 0)
                open.push_back(std::to_string(fd) + " " +
                               std::string(target, static_cast<size_t>(n)));
        }
        return open;
    }

    std::string ProcFile(const char* name) {
        char text[4096] = "";
        const std::string path = "/proc/" + std::to_string(Child) + "/" + name;
        int file = open(path.c_str(), O_RDONLY);
        ssize_t n = file >= 0 ? read(file, text, sizeof text - 1) : -1;
        if (file >= 0)
            close(file);
        return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
    }

    struct termios Settings() const {
        struct termios now = {};
        tcgetattr(Master, &now);
        return now;
    }

    struct termios Shell;
    int Master = -1;
    pid_t Leader = -1;  // the session's leader, whose end is the program's
    pid_t Child = -1;   // the program
    std::string Out;

private:
    // False at the end of the output (the terminal's last user gone).
    bool ReadSome(int milliseconds) {
        struct pollfd in = {Master, POLLIN, 0};
        if (poll(&in, 1, milliseconds) <= 0)
            return true;
        char buffer[65536];
        ssize_t n = read(Master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        Out.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int Errors = -1;
    int Slave = -1;
    long KeysRead = 0;  // the bytes read once the keys sent last are
    bool Ended = false;
    std::string Said;
};

std::string RestoreOf(int lines) {
    return "\033(B\033[m\033[1;" + std::to_string(lines) + "r\033[" + std::to_string(lines) +
           ";1H\033[?12l\033[?25h" + KeypadNormal + NormalScreen;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The terminal taken with the program's own modes, keys read, a bell, a
// line told, and the terminal given back.
void SeeTheWholeLife(PtyRun& run) {
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    EXPECT_EQ(run.Out.compare(0, FullScreen.size(), FullScreen), 0) << run.Out;
    EXPECT_EQ(run.Out.find(FullScreen, 1), std::string::npos) << "once";
    // Keys byte by byte as typed, none echoed, none a signal or flow
    // control, Enter as 13; a line feed sent moves down only.
    struct termios ours = run.Settings();
    struct termios expected = run.Shell;
    expected.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    expected.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK);
    expected.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    EXPECT_EQ(ours.c_lflag, expected.c_lflag);
    EXPECT_EQ(ours.c_iflag, expected.c_iflag);
    EXPECT_EQ(ours.c_oflag, expected.c_oflag);
    EXPECT_EQ(ours.c_cflag, expected.c_cflag);
    EXPECT_EQ(ours.c_cc[VMIN], 1);
    EXPECT_EQ(ours.c_cc[VTIME], 0);

    // Keys, the keypad's in its application mode, the bell, a line told.
    struct {
        const char* Keys;
        const char* Shows;
    } typed[] = {
        {"x", "key: x"},         // a character
        {"\033OA", "key #6"},    // Up, from the terminal's description
        {"\033[6~", "key #15"},  // Page Down
        {"\033[A", "key #6"},    // Up in the keypad's normal mode, not in it
        {"\r", "key #2"},        // Enter comes as 13
        {"\003", "key: ^C"},     // no signal from Ctrl-C
        {"p", "pausing"},        // drawn before the pause
        {"", "paused"},          // and after it
        {"y", "key: y"},         // and the keys go on
    };
    for (const auto& t : typed) {
        if (*t.Keys != '\0')
            run.Send(t.Keys);
        ASSERT_TRUE(run.ReadUntilRow(3, t.Shows)) << t.Shows << " / " << RowShown(run.Out, 3);
    }
    size_t from = run.Out.size();
    run.Send("b");
    ASSERT_TRUE(run.ReadUntil("\a", from));
    run.Send("t");
    run.Send("z");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: z"));
    EXPECT_EQ(run.ErrorsSoFar(), "") << "nothing is told while the screen shows";

    run.Send("q");
    int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the settings did not come back";
    // The normal screen back, then the rows above the cursor as lines.
    EXPECT_TRUE(
        EndsWith(run.Out, KeypadNormal + NormalScreen + "first row\r\nsecond row\r\nkey: z\r\n"))
        << run.Out.substr(run.Out.size() > 200 ? run.Out.size() - 200 : 0);
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: told while viewing\n");
    EXPECT_EQ(run.Out.find("\033[H\033[2J", run.Out.find("\033[H\033[2J") + 1), std::string::npos)
        << "drawn whole once";
}

}  // namespace

TEST(HostDisplay, TakesTheTerminalWithItsOwnModesAndGivesItBackAsItWas) {
    PtyRun run(25, 80, Viewer);
    SeeTheWholeLife(run);
}

TEST(HostDisplay, ATerminalThatCannotBeOpenedAgainIsDrawnOnThroughStandardOutput) {
    PtyRun run(25, 80, ViewerThatCannotOpenItsTerminal);
    SeeTheWholeLife(run);
}

TEST(HostDisplay, AShellWhoseReadsTimeOutGetsItsSettingsBack) {
    ReadsTimeOut = true;
    PtyRun run(25, 80, Viewer);
    ReadsTimeOut = false;
    SeeTheWholeLife(run);
}

TEST(HostDisplay, AFileThroughStandardInputLeavesTheKeysToTheTerminal) {
    PtyRun run(25, 80, ViewerOfAPipe);
    SeeTheWholeLife(run);
}

TEST(HostDisplay, AFileThroughStandardInputWithoutAControllingTerminalIsRefused) {
    NotAJob = true;  // in the leader's group, so that it can start a session
    PtyRun run(25, 80, ViewerOfAPipeWithoutAControllingTerminal);
    NotAJob = false;
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(run.ErrorsSoFar(),
              "vuer-test: cannot view files without a terminal: standard input is not one, and "
              "there is no controlling terminal (/dev/tty)\n");
    EXPECT_EQ(run.Out, "first row\r\nsecond row\r\n") << "the lines so far are kept";
}

TEST(HostDisplay, WithStandardInputClosedTheKeysComeFromTheTerminal) {
    PtyRun run(25, 80, ViewerWithInputClosed);
    SeeTheWholeLife(run);
}

TEST(HostDisplay, TheStartLinesStayBeforeTheScreenAndARefusalKeepsThem) {
    {
        PtyRun run(25, 80, StartLinesThenViewer);
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        // Checked once: the terminal is opened once for the screen.
        const std::vector<std::string> open = run.Descriptors();
        ASSERT_EQ(open.size(), 4u);  // standard input, output and error, and the screen's
        EXPECT_EQ(open[3], "3 " + std::string(ptsname(run.Master)));
        EXPECT_EQ(
            run.Out.compare(0, 25 + FullScreen.size(), "Cannot Open nothing.txt\r\n" + FullScreen),
            0)
            << run.Out;
        run.Send("q");
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(EndsWith(run.Out, NormalScreen + "first row\r\nsecond row\r\n"));
    }
    {
        PtyRun run(25, 80, StartLinesThenViewer, "dumb");
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(run.Out, "Cannot Open nothing.txt\r\n");
        EXPECT_EQ(run.ErrorsSoFar(),
                  "vuer-test: the terminal type 'dumb' has no cursor addressing (cup)\n");
    }
    {
        // Once the screen is taken, the check leaves no lines on it.
        PtyRun run(25, 80, Viewer);
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        run.Send("V");
        std::vector<std::string> rows = {"first row", "second row", "checked"};
        rows.resize(25);
        ASSERT_TRUE(run.ReadUntilScreen(25, 80, rows)) << run.Out;
        EXPECT_EQ(run.Out.find("row\n"), std::string::npos) << run.Out;
        run.Send("q");
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(EndsWith(run.Out, NormalScreen + "first row\r\nsecond row\r\nchecked\r\n"));
    }
}

TEST(HostDisplay, KeysTypedAheadAreAllTakenBeforeTheScreenIsDrawn) {
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    size_t from = run.Out.size();
    run.Send("abc");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: c"));
    EXPECT_EQ(run.Out.find_first_of("ab", from), std::string::npos) << run.Out.substr(from);
    // Asked whether a key waits, the program sees it come, then takes it.
    run.Send("w");
    ASSERT_TRUE(run.InState('S'));
    run.Send("d");
    ASSERT_TRUE(run.ReadUntilRow(3, "then: d"));
    // Escape alone is a key once nothing follows it.
    run.Send("\033");
    ASSERT_TRUE(run.ReadUntilRow(3, "key #4"));
    // An Escape typed behind a key is a key typed ahead too, once nothing
    // follows it: the key before it is never drawn.
    run.Send("y");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: y"));
    from = run.Out.size();
    run.Send("u\033");
    ASSERT_TRUE(run.ReadUntilRow(3, "key #4"));
    EXPECT_EQ(run.Out.find('u', from), std::string::npos) << run.Out.substr(from);
    // A bell rings on the screen brought up to date: the key before it shows.
    from = run.Out.size();
    run.Send("gb");
    ASSERT_TRUE(run.ReadUntil("\a", from));
    EXPECT_EQ(RowShown(run.Out.substr(0, run.Out.find('\a', from)), 3), "key: g");
}

TEST(HostDisplay, AnEscapeWaitsBrieflyForTheRestOfAKeyAndIsAKeyOnceNoneCame) {
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    // The rest of Up comes just after its ESC was read, as over a slow
    // link: well within the escape time, it is one key.
    run.Send("\033");
    ASSERT_TRUE(run.KeysReadSoon());
    run.Send("[A");
    ASSERT_TRUE(run.ReadUntilRow(3, "key #6")) << RowShown(run.Out, 3);
    // A key typed well after an Escape is a key of its own, not one held
    // with Alt; and ESC with a key at once is that key with Alt.
    run.Send("\033");
    struct timespec pause = {0, 300 * 1000000L};
    nanosleep(&pause, nullptr);
    run.Send("x");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x")) << RowShown(run.Out, 3);
    run.Send("\033y");
    ASSERT_TRUE(run.ReadUntilRow(3, "alt: y")) << RowShown(run.Out, 3);
}

TEST(HostDisplay, AskingWhetherAKeyWaitsFirstTakesTheTerminalAndDrawsIt) {
    PtyRun run(25, 80, AskFirstThenViewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    EXPECT_EQ(run.Out.compare(0, FullScreen.size(), FullScreen), 0) << run.Out;
    run.Send("d");
    ASSERT_TRUE(run.ReadUntilRow(3, "first: d"));
    run.Send("q");
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HostDisplay, TheTerminalsOwnKeyStringsHoldFromItsFirstKey) {
    // vt100's F5 and keypad keys are strings no other terminal sends.
    struct {
        const char* Key;
        const char* Shows;
    } cases[] = {
        {"\033Ot", "key #22"},  // F5
        {"\033Oq", "key #12"},  // the keypad's upper left: Home
        {"\b", "key #5"},       // its Backspace
    };
    for (const auto& c : cases) {
        PtyRun run(25, 80, Viewer, "vt100");
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        run.Send(c.Key);
        EXPECT_TRUE(run.ReadUntil(c.Shows)) << c.Shows << " / " << run.Out;
    }
}

TEST(HostDisplay, EachBellOfKeysTypedBeforeTheFirstFrameRings) {
    PtyRun run(25, 80, ViewerAfterALine);
    run.Send("\nbbx");  // the line lets the program go on; the rest are keys
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\a'), 2) << run.Out;
}

TEST(HostDisplay, ABellAndALineBeforeTheTerminalIsTaken) {
    PtyRun run(25, 80, RingAndTellThenViewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    EXPECT_EQ(run.Out.compare(0, 1 + FullScreen.size(), "\a" + FullScreen), 0) << run.Out;
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: told before viewing\n") << "at once";
    run.Send("q");
    run.Wait();
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: told before viewing\n") << "once";
}

TEST(HostDisplay, SignalsActDuringLongWorkThatWaitsForNoKey) {
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Send("l");
    ASSERT_TRUE(run.InState('S'));
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T')) << "stopped during the work";
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u);
    size_t from = run.Out.size();
    kill(run.Child, SIGCONT);
    ASSERT_TRUE(run.ReadUntil("second row", from)) << "drawn again during the work";
    from = run.Out.size();
    run.Resize(26, 80);
    ASSERT_TRUE(run.ReadUntil("second row", from)) << "drawn again during the work";
    run.Resize(30, 80);
    ASSERT_TRUE(run.ReadUntilRow(3, "worked"));
    // Where no signal came, a look at them returns at once: many looks
    // end long before the test gives up.
    run.Send("S");
    ASSERT_TRUE(run.ReadUntilRow(3, "attended"));
}

TEST(HostDisplay, APauseActsOnSignalsAndLastsThroughThemAndThroughKeys) {
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Send("p");
    ASSERT_TRUE(run.ReadUntilRow(3, "pausing"));
    // A key typed meanwhile waits for the pause to end; each resize is
    // drawn at once, and the pause goes on.
    run.Send("x");
    for (int rows : {26, 27}) {
        size_t from = run.Out.size();
        run.Resize(rows, 80);
        ASSERT_TRUE(run.ReadUntil("pausing", from)) << rows << ": " << run.Out.substr(from);
    }
    // Then the key is taken (ahead of the frame after the pause).
    const size_t from = run.Out.size();
    ASSERT_TRUE(run.ReadUntil("key: x", from)) << run.Out.substr(from);
}

TEST(HostDisplay, WithoutAnAlternateScreenTheRowsStayWhereTheyAreDrawn) {
    // What the machine shows last is drawn before the end, even where it
    // changed after the last key was taken ("ended", by e).
    struct {
        const char* Key;
        const char* Third;
        std::string End;
    } cases[] = {
        {"q", "", KeypadNormal + "\033[3;1H"},
        {"e", "ended", KeypadNormal + "\033[4;1H"},
    };
    for (const auto& c : cases) {
        PtyRun run(25, 80, Viewer, "vt100");
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        run.Send(c.Key);
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The cursor goes to the row below them, and nothing is written again.
        EXPECT_TRUE(EndsWith(run.Out, c.End)) << run.Out;
        std::string drawn = run.Out;  // without the keypad's modes, which the model lacks
        for (const std::string& mode : {std::string("\033[?1h\033="), KeypadNormal}) {
            for (size_t at; (at = drawn.find(mode)) != std::string::npos;)
                drawn.erase(at, mode.size());
        }
        EXPECT_EQ(RowShown(drawn, 3), c.Third) << c.Key;
    }
}

TEST(HostDisplay, WithoutAnAlternateScreenTheRowsGoToAStandardOutputOfItsOwn) {
    // The screen on the controlling terminal, standard output another
    // terminal: the rows are left there as lines.
    int other = -1;
    ASSERT_EQ(openpty(&other, &Output, nullptr, nullptr, nullptr), 0);
    PtyRun run(25, 80, ViewerWithOutputOnAnotherTerminal, "vt100");
    close(Output);
    Output = -1;
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Send("q");
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string left;
    char buffer[256];
    for (struct pollfd in = {other, POLLIN, 0}; poll(&in, 1, 100) > 0;) {
        const ssize_t n = read(other, buffer, sizeof buffer);
        if (n <= 0)
            break;
        left.append(buffer, static_cast<size_t>(n));
    }
    close(other);
    EXPECT_EQ(left, "first row\r\nsecond row\r\n");
}

TEST(HostDisplay, ANoticeShowsWhileTheTerminalIsOfASizeItCannotShow) {
    PtyRun run(20, 30, Viewer);
    ASSERT_TRUE(run.ReadUntil("the terminal has 30x20.")) << run.Out;
    EXPECT_NE(run.Out.find("vuer-test: the screen needs"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Enlarge it, or press Q to"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("second row"), std::string::npos);
    // While it shows, other keys ring and are dropped.
    size_t from = run.Out.size();
    run.Send("x");
    ASSERT_TRUE(run.ReadUntil("\a", from));

    struct {
        int Rows, Columns;
        const char* Shows;
    } sizes[] = {
        {25, 80, "second row"},
        {24, 80, "the terminal has 80x24."},
        {25, 79, "the terminal has 79x25."},
        {1000, 1000, "second row"},
        {25, 1001, "the terminal has 1001x25."},
        {1001, 80, "at most 1000x1000 can be shown,"},
        {1001, 81, "Make it smaller, or press Q to quit."},
        // A side of 0 is no size: the description's is taken, which the
        // library made the size the terminal had when it was loaded.
        {0, 80, "the terminal has 30x20."},
        {30, 100, "second row"},
    };
    for (const auto& s : sizes) {
        from = run.Out.size();
        run.Resize(s.Rows, s.Columns);
        ASSERT_TRUE(run.ReadUntil(s.Shows, from)) << s.Rows << "x" << s.Columns;
    }
    EXPECT_EQ(run.Out.find("key: x"), std::string::npos) << "the key was dropped";
    // Back on the screen, keys reach the machine again.
    run.Send("y");
    ASSERT_TRUE(run.ReadUntil("key: y"));
    // The bytes that give the terminal back follow its size.
    kill(run.Child, SIGTERM);
    int status = run.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(EndsWith(run.Out, RestoreOf(30))) << run.Out.substr(run.Out.size() - 100);
}

TEST(HostDisplay, TheNoticeIsBrokenBetweenWordsToFitTheTerminal) {
    struct Case {
        int Rows, Columns;
        std::vector<std::string> Shows;
    } cases[] = {
        {24,
         80,
         {"vuer-test: the screen needs 80x25,", "the terminal has 80x24.",
          "Enlarge it, or press Q to quit."}},
        {20,
         30,
         {"vuer-test: the screen needs", "80x25,", "the terminal has 30x20.",
          "Enlarge it, or press Q to", "quit."}},
        // A word longer than the row is cut where the row ends.
        {30,
         8,
         {"vuer-tes", "t: the", "screen", "needs", "80x25,", "the", "terminal", "has", "8x30.",
          "Enlarge", "it, or", "press Q", "to quit."}},
        // At most as many rows as the screen has.
        {30, 2, {"vu", "er", "-t", "es", "t:", "th", "e",  "sc", "re", "en", "ne", "ed", "s",
                 "80", "x2", "5,", "th", "e",  "te", "rm", "in", "al", "ha", "s",  "2x"}},
    };
    for (const Case& c : cases) {
        PtyRun run(c.Rows, c.Columns, Viewer);
        std::vector<std::string> expected = c.Shows;
        expected.resize(static_cast<size_t>(c.Rows));
        ASSERT_TRUE(run.ReadUntilScreen(c.Rows, c.Columns, expected)) << c.Columns << "x" << c.Rows;
        EXPECT_EQ(ScreenShown(run.Out, c.Rows, c.Columns), expected);
        TerminalModel model(c.Rows, c.Columns, true);
        PlayOn(model, run.Out);
        EXPECT_FALSE(model.CursorVisible) << "the cursor is hidden";
        for (int r = 0; r < c.Rows; ++r) {
            for (int col = 0; col < c.Columns; ++col)
                EXPECT_FALSE(model.At(r, col).Reverse) << "in normal video: " << r << "," << col;
        }
    }
}

TEST(HostDisplay, QuitAtTheNoticeLeavesNothingBehind) {
    // Without an alternate screen the notice is cleared off the only one.
    struct {
        const char* Type;
        std::string End;
    } cases[] = {
        {"xterm", KeypadNormal + NormalScreen},
        {"vt100", KeypadNormal + "\033[H\033[J"},
    };
    for (const auto& c : cases) {
        PtyRun run(20, 30, Viewer, c.Type);
        ASSERT_TRUE(run.ReadUntil("the terminal has 30x20.")) << run.Out;
        run.Send("Q");
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(EndsWith(run.Out, c.End)) << c.Type << ": " << run.Out;
    }
}

TEST(HostDisplay, EndingSignalsAndFaultsGiveTheTerminalBackAndEndTheProgramByThem) {
    struct Case {
        void (*Program)();
        int Signal;
        const char* Keys;  // what makes the signal: nothing, it is sent
    } cases[] = {
        {Viewer, SIGINT, ""},
        {Viewer, SIGQUIT, ""},
        {Viewer, SIGPIPE, ""},
        {Viewer, SIGRTMIN, ""},
        {Viewer, SIGRTMAX, ""},
        {Viewer, SIGSEGV, "o"},  // handled on a stack of its own
        // A fault ends the program even where it was ignored on entry.
        {ViewerIgnoringSignals, SIGILL, ""},
        {ViewerIgnoringSignals, SIGTRAP, ""},
        {ViewerIgnoringSignals, SIGABRT, ""},
        {ViewerIgnoringSignals, SIGBUS, ""},
        {ViewerIgnoringSignals, SIGFPE, ""},
        {ViewerIgnoringSignals, SIGSEGV, ""},
        {ViewerIgnoringSignals, SIGSYS, ""},
    };
    for (const Case& c : cases) {
        PtyRun run(25, 80, c.Program);
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        if (*c.Keys != '\0') {
            run.Send(c.Keys);
        } else {
            kill(run.Child, c.Signal);
        }
        int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
            << c.Signal << ": " << status;
        EXPECT_TRUE(EndsWith(run.Out, RestoreOf(25))) << c.Signal;
        EXPECT_NE(run.Settings().c_lflag & ICANON, 0u) << c.Signal;
    }
    // One ignored on entry stays ignored.
    PtyRun run(25, 80, ViewerIgnoringSignals);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    kill(run.Child, SIGUSR2);
    run.Send("x");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
    run.Send("q");
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HostDisplay, SignalsGiveTheTerminalBackOrTakeItBack) {
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    // A continue (after a stop by whoever): the modes come back, over what
    // the shell put, and the whole screen is drawn again.
    struct termios shell = run.Settings();
    shell.c_lflag |= ECHO | ICANON;
    tcsetattr(run.Master, TCSANOW, &shell);
    size_t from = run.Out.size();
    kill(run.Child, SIGCONT);
    ASSERT_TRUE(run.ReadUntil("second row", from)) << run.Out.substr(from);
    EXPECT_NE(run.Out.find(FullScreen, from), std::string::npos);
    EXPECT_NE(run.Out.find("\033[H\033[2J", from), std::string::npos) << "drawn whole";
    EXPECT_EQ(run.Settings().c_lflag & (ECHO | ICANON), 0u);
    // A stop gives the terminal back, settings and screen, and stops the
    // program until it is continued; then the terminal is taken back.
    from = run.Out.size();
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    ASSERT_TRUE(run.ReadUntil(RestoreOf(25), from)) << run.Out.substr(from);
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u) << "the shell's settings are back";
    from = run.Out.size();
    kill(run.Child, SIGCONT);
    ASSERT_TRUE(run.ReadUntil("second row", from));
    EXPECT_NE(run.Out.find(FullScreen, from), std::string::npos);
    EXPECT_EQ(run.Settings().c_lflag & ICANON, 0u);
    // Keys typed while stopped wait for the program.
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    run.Send("k");
    kill(run.Child, SIGCONT);
    ASSERT_TRUE(run.ReadUntilRow(3, "key: k"));
    // An ending signal gives it back and ends the program by that signal.
    kill(run.Child, SIGHUP);
    int status = run.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    EXPECT_TRUE(EndsWith(run.Out, RestoreOf(25))) << run.Out.substr(run.Out.size() - 100);
    // Drawn whole at the start and once after each continue, and the modes
    // sent as often: no more.
    for (const std::string& sent : {std::string("\033[H\033[2J"), FullScreen}) {
        int times = 0;
        for (size_t at = 0; (at = run.Out.find(sent, at)) != std::string::npos; ++at)
            ++times;
        EXPECT_EQ(times, 4);
    }
}

TEST(HostDisplay, AContinueDrawsAtTheSizeTheTerminalHasNow) {
    // Resized while stopped: continued, the program draws at the new size
    // at once, the notice here, never a frame of the size it had.
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    run.Resize(20, 30);
    size_t from = run.Out.size();
    kill(run.Child, SIGCONT);
    ASSERT_TRUE(run.ReadUntil("the terminal has 30x20.", from)) << run.Out.substr(from);
    EXPECT_EQ(run.Out.find("second row", from), std::string::npos) << run.Out.substr(from);
    run.Resize(25, 80);
    ASSERT_TRUE(run.ReadUntil("second row", from));
}

TEST(HostDisplay, AStopOutsideAJobGivesTheTerminalBackAndTakesItBack) {
    NotAJob = true;
    PtyRun run(25, 80, Viewer);
    NotAJob = false;
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    size_t from = run.Out.size();
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.ReadUntil(RestoreOf(25), from)) << run.Out.substr(from);
    ASSERT_TRUE(run.ReadUntil("second row", from + RestoreOf(25).size()));
    run.Send("x");
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
}

namespace {

// What the child shows for the signals held off (its "m" key).
std::string Held(std::vector<int> signals) {
    unsigned long long bits = 0;
    for (int s : signals)
        bits |= 1ull << (s - 1);
    char text[32];
    snprintf(text, sizeof text, "held %llx", bits);
    return text;
}

}  // namespace

TEST(HostDisplay, TheNotedSignalsAreHeldOffBetweenTheWaitsAndWhatCameBlockedStaysSo) {
    // Between the waits the program holds off the signals it notes: one that
    // came between its last look and the next wait would be lost until the
    // next key. In the waits they come through, also where they came blocked;
    // the rest of what came blocked stays so, an ending signal too. Two stops
    // change none of this, and each gives the terminal back.
    struct Case {
        void (*Program)();
        std::vector<int> Entry;
    } cases[] = {
        {Viewer, {}},
        {ViewerWithSignalsBlocked,
         std::vector<int>(std::begin(BlockedOnEntry), std::end(BlockedOnEntry))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry.size());
        PtyRun run(25, 80, c.Program);
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        std::vector<int> noted = c.Entry;
        noted.insert(noted.end(), {SIGCONT, SIGWINCH, SIGTSTP});
        const std::string held = Held(noted);
        run.Send("m");
        ASSERT_TRUE(run.ReadUntilRow(3, held)) << RowShown(run.Out, 3);
        if (!c.Entry.empty())
            kill(run.Child, SIGINT);  // blocked: it waits
        size_t from = run.Out.size();
        run.Resize(26, 80);
        ASSERT_TRUE(run.ReadUntil("second row", from)) << "drawn again at the new size";
        from = run.Out.size();
        kill(run.Child, SIGCONT);
        ASSERT_TRUE(run.ReadUntil(FullScreen, from)) << "taken back and drawn whole";
        for (const char* key : {"x", "y"}) {
            from = run.Out.size();
            kill(run.Child, SIGTSTP);
            ASSERT_TRUE(run.InState('T')) << key;
            EXPECT_NE(run.Settings().c_lflag & ICANON, 0u) << key << ": the shell's settings";
            kill(run.Child, SIGCONT);
            ASSERT_TRUE(run.ReadUntil(FullScreen, from)) << key;
            run.Send(key);
            ASSERT_TRUE(run.ReadUntilRow(3, std::string("key: ") + key));
        }
        run.Send("m");
        ASSERT_TRUE(run.ReadUntilRow(3, held)) << "after the stops: " << RowShown(run.Out, 3);
        run.Send("q");
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

TEST(HostDisplay, ASecondEndingSignalWaitsWhileTheFirstGivesTheTerminalBack) {
    // On a stalled terminal the bytes that give it back are waited for a
    // while: a second ending signal meanwhile waits, and the program ends by
    // the first. The second is sent once the first's handler runs (the first
    // is blocked then); a handler missed is tried again.
    bool seen = false;
    for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
        PtyRun run(25, 80, Viewer);
        ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
        run.Stall(true);
        run.Send("x");
        ASSERT_TRUE(run.InState('S'));
        kill(run.Child, SIGTERM);
        const unsigned long long term = 1ull << (SIGTERM - 1);
        for (int look = 0; look < 100000 && !seen; ++look) {
            const std::string stat = run.ProcFile("stat");
            if (stat.empty() || stat.find(") Z") != std::string::npos)
                break;  // ended already
            seen = (run.Blocked() & term) != 0;
        }
        if (seen)
            kill(run.Child, SIGINT);
        int status = 0;
        for (int waited = 0; waited < 200 && waitpid(run.Leader, &status, WNOHANG) == 0; ++waited) {
            struct timespec pause = {0, 20 * 1000000L};
            nanosleep(&pause, nullptr);
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_NE(run.Settings().c_lflag & ICANON, 0u);
        run.Stall(false);
        run.Wait();
    }
}

TEST(HostDisplay, APauseGoesOnAfterAStopOrAContinueDuringIt) {
    // A stop or a continue during a pause (between the steps of a continuous
    // scroll) is acted on at once, and then the pause goes on: the screen
    // drawn whole again still shows what it showed in the pause. A signal
    // that came after the pause (a loaded machine) is tried again.
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    for (int signal : {SIGTSTP, SIGCONT}) {
        SCOPED_TRACE(signal);
        bool inThePause = false;
        for (int attempt = 0; attempt < 5 && !inThePause; ++attempt) {
            run.Send("x");
            ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
            run.Send("p");
            ASSERT_TRUE(run.ReadUntilRow(3, "pausing"));
            const size_t from = run.Out.size();
            kill(run.Child, signal);
            if (signal == SIGTSTP) {
                ASSERT_TRUE(run.InState('T'));
                kill(run.Child, SIGCONT);
            }
            ASSERT_TRUE(run.ReadUntil(FullScreen, from));
            ASSERT_TRUE(run.ReadUntilRow(3, "paused"));
            const size_t whole = run.Out.find(FullScreen, from);
            inThePause = RowShown(run.Out.substr(0, whole), 3) == "pausing";
            if (inThePause) {
                EXPECT_NE(run.Out.find("pausing", whole), std::string::npos) << "drawn whole";
            }
        }
        EXPECT_TRUE(inThePause) << "the signal never came during the pause";
    }
}

TEST(HostDisplay, ContinuesThatKeepComingHoldNothingUp) {
    // The screen comes back while they come, one after another.
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    const size_t from = run.Out.size();
    bool back = false;
    for (int sent = 0; sent < 40 && !back; ++sent) {
        kill(run.Child, SIGCONT);
        back = run.ReadUntil(FullScreen, from, 1);
    }
    EXPECT_TRUE(back) << "taken back only once the continues stopped";
}

namespace {

void SeeAStalledTerminal(void (*program)()) {
    PtyRun run(25, 80, program);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    // The frame waits for room, and is sent whole once there is.
    run.Stall(true);
    run.Send("x");
    ASSERT_TRUE(run.InState('S'));
    run.Stall(false);
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
    // A stop gives the terminal back at once, whatever the output does;
    // the screen comes back whole when the terminal takes output again.
    run.Stall(true);
    run.Send("y");
    ASSERT_TRUE(run.InState('S'));
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u) << "the shell's settings are back";
    kill(run.Child, SIGCONT);
    size_t from = run.Out.size();
    run.Stall(false);
    ASSERT_TRUE(run.ReadUntil(FullScreen, from));
    ASSERT_TRUE(run.ReadUntilRow(3, "key: y"));
    EXPECT_EQ(run.Settings().c_lflag & ICANON, 0u);
    // An ending signal ends it, stalled, with the settings given back.
    run.Stall(true);
    run.Send("z");
    ASSERT_TRUE(run.InState('S'));
    kill(run.Child, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 200 && waitpid(run.Leader, &status, WNOHANG) == 0; ++waited) {
        struct timespec pause = {0, 20 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u);
    run.Stall(false);
    run.Wait();
}

}  // namespace

TEST(HostDisplay, AStalledTerminalIsWaitedForAndSignalsStillAct) {
    SeeAStalledTerminal(Viewer);
    SeeAStalledTerminal(ViewerThatCannotOpenItsTerminal);
    SeeAStalledTerminal(ViewerOfAPipe);  // drawn through the terminal it opens
}

namespace {

// The system call the program waits in, with its first three arguments;
// false when it waits in none.
bool WaitsIn(PtyRun& run, long& number, unsigned long (&args)[3]) {
    const std::string call = run.ProcFile("syscall");
    return sscanf(call.c_str(), "%ld %lx %lx %lx", &number, &args[0], &args[1], &args[2]) == 4;
}

// Whether the program waits in a poll with a time limit: giving the terminal
// back, which waits a short while for room (the screen's own waits for room
// have none).
bool WaitsAWhileForRoom(PtyRun& run) {
    long number = -1;
    unsigned long args[3] = {};
    if (!WaitsIn(run, number, args))
        return false;
#ifdef SYS_poll
    if (number == SYS_poll)
        return static_cast<int>(args[2]) > 0;
#endif
    return number == SYS_ppoll && args[2] != 0;
}

// Whether the program waits for room to draw (a poll of the screen alone,
// without end), or for keys (a poll of the keys and the screen).
bool WaitsToDraw(PtyRun& run, unsigned long descriptors) {
    long number = -1;
    unsigned long args[3] = {};
    return WaitsIn(run, number, args) && number == SYS_ppoll && args[1] == descriptors;
}

}  // namespace

TEST(HostDisplay, AStalledTerminalThatTakesOutputAgainSoonIsGivenBackWhole) {
    // An ending signal while the terminal takes no output: giving back waits
    // a short while for room, and the terminal that takes output again
    // within it gets the whole of what leaves full-screen mode.
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Stall(true);
    run.Send("x");
    ASSERT_TRUE(run.InState('S'));
    kill(run.Child, SIGTERM);
    bool waiting = false;
    for (int polled = 0; polled < 20000 && !waiting && !run.ProcFile("stat").empty(); ++polled) {
        waiting = WaitsAWhileForRoom(run);
        if (!waiting)
            sched_yield();
    }
    run.Stall(false);
    EXPECT_TRUE(waiting) << "the program waited for room";
    int status = run.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(EndsWith(run.Out, RestoreOf(25)))
        << run.Out.substr(run.Out.size() > 100 ? run.Out.size() - 100 : 0);
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u);
}

TEST(HostDisplay, FramesTheTerminalTakesInPartsArriveWholeAndInOrder) {
    // Nothing is read while page after page of letters is drawn, until the
    // terminal's output is full and a frame waits for room, part of it
    // taken; then all is read: each byte comes once and in order, and the
    // terminal shows the last page whole.
    PtyRun run(25, 80, Viewer);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    int pages = 0;
    bool full = false;
    while (!full && pages < 2000) {
        run.Send("f");
        ++pages;
        for (int polled = 0; polled < 5000; ++polled) {
            full = WaitsToDraw(run, 1);
            if (full || (run.KeysTaken() && WaitsToDraw(run, 2)))
                break;
            struct timespec pause = {0, 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
    ASSERT_TRUE(full) << pages << " pages";
    run.Send("q");
    int status = run.Wait();
    std::vector<std::string> page;
    for (int r = 0; r < 24; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c)
            row += PageLetter(pages, r, c);
        page.push_back(row);
    }
    page.push_back("");
    const size_t end = run.Out.rfind(KeypadNormal + NormalScreen);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(ScreenShown(run.Out.substr(0, end)), page) << pages << " pages";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(HostDisplay, ATerminalThatRefusesEveryWriteEndsTheProgram) {
    PtyRun run(25, 80, ViewerInAnOrphanedBackgroundJob);
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: the terminal went away\n");
}

TEST(HostDisplay, AStalledTerminalThatGoesAwayEndsTheProgram) {
    PtyRun run(25, 80, ViewerIgnoringHangUps);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Stall(true);
    run.Send("x");
    ASSERT_TRUE(run.InState('S'));
    int status = run.HangUp();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: the terminal went away\n");
}

TEST(HostDisplay, TheProgramEndsWhenItsTerminalGoesAway) {
    PtyRun run(25, 80, ViewerIgnoringHangUps);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Send("t");
    run.Send("x");
    ASSERT_TRUE(run.ReadUntil("key: x"));
    int status = run.HangUp();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(run.ErrorsSoFar(),
              "vuer-test: told while viewing\nvuer-test: the terminal went away\n");
}

TEST(HostDisplay, ATerminalThatGoesAwayAfterAStallEndsTheProgram) {
    // The stall leaves the program's last error that of a write that had to
    // wait; the end of the input is seen all the same.
    PtyRun run(25, 80, ViewerIgnoringHangUps);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Stall(true);
    run.Send("x");
    ASSERT_TRUE(run.InState('S'));
    run.Stall(false);
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
    ASSERT_TRUE(run.InState('S'));
    int status = run.HangUp();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(run.ErrorsSoFar(), "vuer-test: the terminal went away\n");
}

TEST(HostDisplay, AStalledTerminalThatGoesAwayWhileGivenBackEndsTheProgramQuietly) {
    PtyRun run(25, 80, ViewerIgnoringHangUps);
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    run.Stall(true);
    run.Send("q");
    ASSERT_TRUE(run.InState('S'));
    int status = run.HangUp();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_EQ(run.ErrorsSoFar(), "") << "it was being given back: nothing went away";
}

TEST(HostDisplay, AStopWhileTheTerminalIsTakenStalledTakesItBackWhole) {
    PtyRun run(25, 80, ViewerAfterALine);
    run.Stall(true);
    run.Send("\n");
    ASSERT_TRUE(run.InState('S'));
    kill(run.Child, SIGTSTP);
    ASSERT_TRUE(run.InState('T'));
    EXPECT_NE(run.Settings().c_lflag & ICANON, 0u);
    kill(run.Child, SIGCONT);
    run.Stall(false);
    ASSERT_TRUE(run.ReadUntilRow(2, "second row")) << run.Out;
    EXPECT_NE(run.Out.find(FullScreen), std::string::npos) << run.Out;
    EXPECT_EQ(run.Settings().c_lflag & ICANON, 0u) << "the program's modes are back";
}

TEST(HostDisplay, KeysFromATerminalThatGoesAwayEndTheProgramOnTheScreenItGivesBack) {
    int keys = -1;
    ASSERT_EQ(openpty(&keys, &KeysTerminal, nullptr, nullptr, nullptr), 0);
    PtyRun run(25, 80, ViewerWithKeysFromAnotherTerminal);
    close(KeysTerminal);
    KeysTerminal = -1;
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    EXPECT_EQ(write(keys, "x", 1), 1);
    ASSERT_TRUE(run.ReadUntilRow(3, "key: x"));
    close(keys);
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // Given back once, then the message on the shell's screen.
    EXPECT_TRUE(EndsWith(run.Out, RestoreOf(25) + "vuer-test: the terminal went away\r\n"))
        << run.Out.substr(run.Out.size() > 200 ? run.Out.size() - 200 : 0);
}

TEST(HostDisplay, TheScreensTerminalGoingAwayEndsTheProgramWaitingForKeysFromAnother) {
    int keys = -1;
    ASSERT_EQ(openpty(&keys, &KeysTerminal, nullptr, nullptr, nullptr), 0);
    PtyRun run(25, 80, ViewerWithKeysFromAnotherTerminalIgnoringHangUps);
    close(KeysTerminal);
    KeysTerminal = -1;
    ASSERT_TRUE(run.ReadUntil("second row")) << run.Out;
    int status = run.HangUp();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    close(keys);
}

TEST(HostDisplay, WithoutViewingTheRowsAreLeftOnStandardOutputIfItTakesThem) {
    enum class Output { Pipe, FullDevice, SmallNonBlockingPipe };
    struct {
        enum Output Output;
        int Status;
        std::string Left;
    } cases[] = {
        {Output::Pipe, 0, "first row\nsecond row\n"},
        {Output::FullDevice, 1, ""},
        // A pipe that takes a page at a time, non-blocking (as another
        // program on the same pipe may leave it): the rest waits for room,
        // and goes once the reader reads, each byte once and in order.
        {Output::SmallNonBlockingPipe, 0, WideRowsLeft()},
    };
    for (const auto& c : cases) {
        int pipeEnds[2] = {-1, -1};
        ASSERT_EQ(pipe(pipeEnds), 0);
        const bool small = c.Output == Output::SmallNonBlockingPipe;
        if (small) {
            ASSERT_EQ(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 4096);
            fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
        }
        WideRows = small;
        ::Output = c.Output == Output::FullDevice ? open("/dev/full", O_WRONLY) : pipeEnds[1];
        PtyRun run(25, 80, EndWithoutViewing);
        WideRows = false;
        close(pipeEnds[1]);
        if (c.Output == Output::FullDevice)
            close(::Output);
        ::Output = -1;
        if (small) {
            // Nothing is read until the pipe is full and the program has
            // either ended or gone to sleep, waiting for room.
            int waiting = 0;
            for (int waited = 0; waited < 250 && waiting < 3; ++waited) {
                int held = 0;
                ioctl(pipeEnds[0], FIONREAD, &held);
                const std::string stat = run.ProcFile("stat");
                const size_t end = stat.rfind(')');
                const char state =
                    end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 'Z';
                waiting = held >= 4096 && (state == 'S' || state == 'Z') ? waiting + 1 : 0;
                struct timespec pause = {0, 20 * 1000000L};
                nanosleep(&pause, nullptr);
            }
            EXPECT_EQ(waiting, 3) << "the pipe filled";
        }
        std::string left;
        char buffer[256];
        for (struct pollfd in = {pipeEnds[0], POLLIN, 0}; poll(&in, 1, 5000) > 0;) {
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            left.append(buffer, static_cast<size_t>(n));
        }
        close(pipeEnds[0]);
        int status = run.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.Status) << status;
        const size_t differ = static_cast<size_t>(
            std::mismatch(left.begin(), left.begin() + std::min(left.size(), c.Left.size()),
                          c.Left.begin())
                .first -
            left.begin());
        EXPECT_TRUE(left == c.Left) << left.size() << " bytes of " << c.Left.size()
                                    << ", the first that differs at " << differ;
        EXPECT_EQ(run.Out, "") << "the terminal is left alone";
        EXPECT_EQ(run.Settings().c_lflag, run.Shell.c_lflag);
        EXPECT_EQ(run.Settings().c_iflag, run.Shell.c_iflag);
    }
}

TEST(HostClock, MillisecondsOfTheMonotonicClock) {
    auto now = [] {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u +
                                     static_cast<uint64_t>(t.tv_nsec) / 1000000u);
    };
    const uint32_t before = now();
    const uint32_t clock = ClockMilliseconds();
    const uint32_t after = now();
    EXPECT_LE(before, clock);
    EXPECT_LE(clock, after);
}
