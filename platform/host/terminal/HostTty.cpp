#include "platform/host/terminal/HostTty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// The terminal: its descriptors, settings and modes. Read by the signal
// handlers, so each that they read is a plain word.
struct Terminal {
    volatile sig_atomic_t In = STDIN_FILENO;
    volatile sig_atomic_t Out = STDOUT_FILENO;
    // Out is a description of the terminal of its own, non-blocking, where
    // the terminal can be opened again; else the shell's own (standard
    // output), made non-blocking only for the moment of each write, since
    // the shell reads and writes through the same description.
    volatile sig_atomic_t OutShared = 1;
    int OutFlags = 0;
    struct termios Saved = {};
    struct termios Ours = {};
    volatile sig_atomic_t SettingsSaved = 0;
    // Full-screen mode was entered and not yet left.
    volatile sig_atomic_t FullScreen = 0;
    // The bytes that enter and leave full-screen mode.
    ControlBytes FullScreenBytes;
    ControlBytes EndBytes;
    bool AlternateScreen = false;
    // The bytes that leave full-screen mode from anywhere: made again when
    // the size changes, into the set a signal handler is not reading.
    ControlBytes RestoreBytes[2];
    volatile sig_atomic_t RestoreSet = 0;
    // Until when giving back waits for room. Only the handlers of the
    // ending signals give back while the program runs, with every other
    // signal held off, so no two waits overlap.
    struct timespec BrieflyUntil = {0, 0};
};

Terminal Tty;

// Giving back waits at most this long for a terminal that takes no output.
constexpr long GiveBackMilliseconds = 50;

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

// A description of its own of the terminal on standard output, non-blocking;
// standard output itself where the terminal cannot be opened again (no
// descriptor left, no permission after su, no name).
int OutputOf() {
    const char* name = ttyname(STDOUT_FILENO);
    int own = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
    struct stat shared, opened;
    if (own >= 0 && fstat(STDOUT_FILENO, &shared) == 0 && fstat(own, &opened) == 0 &&
        S_ISCHR(opened.st_mode) && opened.st_rdev == shared.st_rdev) {
        Tty.OutShared = 0;
        return own;
    }
    if (own >= 0)
        close(own);
    Tty.OutShared = 1;
    Tty.OutFlags = fcntl(STDOUT_FILENO, F_GETFL);
    return STDOUT_FILENO;
}

// The bytes a signal or a stop writes to leave full-screen mode: normal
// attributes, the whole screen as scrolling region (the screen keeps a
// smaller one between line moves) with the cursor on its last line, the
// cursor shown, the keypad back in its normal mode and the normal screen.
void PrepareRestoreBytes(int lines) {
    ControlBytes& next = Tty.RestoreBytes[1 - Tty.RestoreSet];
    next.Clear();
    next.AddCapability("sgr0");
    next.AddCapability("csr", 0, lines - 1);
    next.AddCapability("cup", lines - 1, 0);
    next.AddCapability("cnorm");
    next.AddCapability("rmkx");
    next.AddCapability("rmcup");
    Tty.RestoreSet = 1 - Tty.RestoreSet;
}

// Waits for room until BrieflyUntil; false when the time is up or the
// terminal is gone. Async-signal-safe.
bool WaitBriefly() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long left = HostTtyMillisecondsLeft(Tty.BrieflyUntil, now);
    if (left <= 0)
        return false;
    struct pollfd out = {Tty.Out, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(left)) < 0 && errno != EINTR)
        return false;
    return !(out.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Writes as much of the bytes as the terminal takes within a short while.
// Async-signal-safe.
void WriteBriefly(const char* bytes, size_t length) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    Tty.BrieflyUntil = HostTtyDeadline(now, GiveBackMilliseconds);
    HostTtyWrite(bytes, length, WaitBriefly);
}

}  // namespace

struct timespec HostTtyDeadline(const struct timespec& now, long milliseconds) {
    struct timespec deadline = now;
    deadline.tv_nsec += milliseconds * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    return deadline;
}

long HostTtyMillisecondsLeft(const struct timespec& deadline, const struct timespec& now) {
    return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

bool HostTtyChoose(char* why, size_t size) {
    if (!isatty(STDOUT_FILENO)) {
        snprintf(why, size, "cannot view files without a terminal");
        return false;
    }
    if (isatty(STDIN_FILENO)) {
        Tty.In = STDIN_FILENO;
        Tty.Out = OutputOf();
        return true;
    }
    // The file comes through standard input: the keys come from the
    // controlling terminal, and the screen goes there too.
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0 || !isatty(terminal)) {
        if (terminal >= 0)
            close(terminal);
        snprintf(why, size,
                 "cannot view files without a terminal: standard input is not one, and "
                 "there is no controlling terminal (/dev/tty)");
        return false;
    }
    Tty.In = terminal;
    Tty.Out = terminal;
    Tty.OutShared = 0;
    return true;
}

int HostTtyIn() {
    return Tty.In;
}

int HostTtyOut() {
    return Tty.Out;
}

void HostTtyTakeOver(int lines) {
    PrepareRestoreBytes(lines);
    Tty.FullScreenBytes.Clear();
    Tty.FullScreenBytes.AddCapability("smcup");
    Tty.FullScreenBytes.AddCapability("smkx");
    Tty.EndBytes.Clear();
    Tty.EndBytes.AddCapability("rmkx");
    Tty.EndBytes.AddCapability("rmcup");
    Tty.AlternateScreen = TerminfoString("smcup") != nullptr;
    if (tcgetattr(Tty.In, &Tty.Saved) == 0) {
        Tty.Ours = ProgramSettings(Tty.Saved);
        Tty.SettingsSaved = 1;
        tcsetattr(Tty.In, TCSANOW, &Tty.Ours);
    }
    Tty.FullScreen = 1;
}

void HostTtyResized(int lines) {
    PrepareRestoreBytes(lines);
}

void HostTtyTakeBack() {
    if (Tty.SettingsSaved)
        tcsetattr(Tty.In, TCSANOW, &Tty.Ours);
    Tty.FullScreen = 1;
}

void HostTtyGiveBack() {
    int savedErrno = errno;
    if (Tty.FullScreen) {
        const ControlBytes& restore = Tty.RestoreBytes[Tty.RestoreSet];
        WriteBriefly(restore.Bytes, restore.Length);
        Tty.FullScreen = 0;
    }
    HostTtyGiveBackSettings();
    errno = savedErrno;
}

void HostTtyGiveBackSettings() {
    Tty.FullScreen = 0;
    // At once, not after the output drains: output already written was made
    // under the program's modes, and a terminal that takes no more output
    // would never drain.
    if (Tty.SettingsSaved)
        tcsetattr(Tty.In, TCSANOW, &Tty.Saved);
}

const ControlBytes& HostTtyFullScreenBytes() {
    return Tty.FullScreenBytes;
}

const ControlBytes& HostTtyEndBytes() {
    return Tty.EndBytes;
}

bool HostTtyHasAlternateScreen() {
    return Tty.AlternateScreen;
}

bool HostTtyOutIsStandardOutput() {
    struct stat drawn, output;
    return fstat(Tty.Out, &drawn) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           S_ISCHR(drawn.st_mode) && drawn.st_rdev == output.st_rdev;
}

bool HostTtyWrite(const char* bytes, size_t length, bool (*wait)()) {
    while (length > 0) {
        ssize_t written = HostTtyWriteNow(bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || errno != EAGAIN)
            return false;
        if (!wait())
            return true;
    }
    return true;
}

ssize_t HostTtyWriteNow(const char* bytes, size_t length) {
    if (!Tty.OutShared)
        return write(Tty.Out, bytes, length);
    fcntl(Tty.Out, F_SETFL, Tty.OutFlags | O_NONBLOCK);
    ssize_t written = write(Tty.Out, bytes, length);
    int writeErrno = errno;
    fcntl(Tty.Out, F_SETFL, Tty.OutFlags);
    errno = writeErrno;
    return written;
}
