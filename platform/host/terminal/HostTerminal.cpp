// The host terminal: shows the emulated 80x25 screen at the top left of the
// real terminal (HostDisplay) and names the keys of the real keyboard, with
// the control strings and key strings of the terminal's terminfo description.
//
// Here: reading keys (decoded by HostKeys from the terminal's bytes), the
// keys typed ahead, and the pause of a continuous scroll. The real terminal
// is left alone until the program first waits for a key or asks whether one
// is waiting; every such wait first brings the real screen up to date.

#include "platform/host/terminal/HostTerminal.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/host/terminal/HostDisplay.h"
#include "platform/host/terminal/HostKeys.h"
#include "platform/host/terminal/HostSignals.h"
#include "platform/host/terminal/HostTerminalParts.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "platform/host/terminal/HostTty.h"

namespace {

// A hang-up or an error on either side of the terminal means it is gone.
constexpr short Broken = POLLHUP | POLLERR | POLLNVAL;

// The keys from the terminal: the decoder, with the terminal's key strings
// once it is taken, and one key read ahead by HostKeyWaiting, handed out by
// HostTakeKey.
struct Keys {
    HostKeyDecoder Decoder;
    bool HaveWaitingKey = false;
    HostKey WaitingKey = {HostKeyName::None, 0};
};

Keys Typed;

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
        Typed.Decoder.AddKeyString(TerminfoString(capability.Name), capability.Key);
    Typed.Decoder.AddCommonKeyStrings();
}

// While the notice of a terminal too small shows in place of the screen, Q
// (either case) reaches the machine, so that it quits; every other key rings
// the bell and is dropped, so that nothing changes unseen.
bool NoticePasses(const HostKey& key) {
    if (!HostDisplayNoticeShown() ||
        (key.Name == HostKeyName::Char && (key.Char == 'q' || key.Char == 'Q')))
        return true;
    HostDisplayBell();
    return false;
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
        HostDisplayExitGone();
    }
    if (ready == 0)
        return false;
    if (ends[0].revents & POLLIN)
        return true;
    if ((ends[0].revents | ends[1].revents) & Broken)
        HostDisplayExitGone();
    return false;
}

// Reads one key, waiting for it or not; false when none came. Only a
// terminal that is gone ends the program; bytes it cannot decode come as a
// key without a command.
bool ReadHostKey(HostKey& key, bool wait) {
    const struct timespec escape = {0, HostEscapeMilliseconds * 1000000L};
    const struct timespec now = {0, 0};
    for (;;) {
        if (Typed.Decoder.Take(key))
            return true;
        HostDisplayActOnSignals();
        const bool waiting = Typed.Decoder.Waiting();
        if (!WaitForInput(waiting ? &escape : wait ? nullptr : &now, true)) {
            if (HostSignalsNoted())
                continue;
            if (waiting) {
                Typed.Decoder.TimeOut();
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
                Typed.Decoder.Feed(bytes[i]);
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
            HostDisplayExitGone();  // end of input, or EIO after a hang-up
        }
    }
}

}  // namespace

void HostTerminalAttach(HostPaint paint, const char* programName) {
    HostDisplayAttach(paint, programName);
}

namespace {

// Typeahead: whether a key is already waiting, read ahead without waiting
// for one. While keys wait, the screen is not drawn: every command runs, in
// order, and the frame is drawn once the keys typed ahead (a burst of key
// repeat, a paste, keys typed ahead of a slow link) have all been taken, so
// that the terminal is sent only what is left to see.
bool KeyAhead() {
    while (!Typed.HaveWaitingKey && ReadHostKey(Typed.WaitingKey, false))
        Typed.HaveWaitingKey = NoticePasses(Typed.WaitingKey);
    return Typed.HaveWaitingKey;
}

// Brings the real terminal up to date unless keys wait to be taken.
void DrawUnlessKeyAhead() {
    if (!KeyAhead())
        HostDisplayDraw();
}

// Takes the terminal when it is not yet taken, with its key strings.
void TakeOver() {
    if (HostDisplayTakeOver())
        LoadKeyStrings();
}

}  // namespace

bool HostKeyWaiting() {
    TakeOver();
    DrawUnlessKeyAhead();
    return Typed.HaveWaitingKey;
}

HostKey HostTakeKey() {
    TakeOver();
    DrawUnlessKeyAhead();
    if (Typed.HaveWaitingKey) {
        Typed.HaveWaitingKey = false;
        return Typed.WaitingKey;
    }
    HostKey key;
    do {
        ReadHostKey(key, true);
    } while (!NoticePasses(key));
    return key;
}

void HostTerminalCheckBeforeViewing() {
    if (!HostDisplayTaken() && HostDisplayAttached())
        HostDisplayCheckAndLeaveStartLines();
}

void HostTerminalActOnSignals() {
    if (!HostDisplayTaken())
        return;
    // The noted signals are blocked outside the waits: a wait that ends at
    // once lets those pending be delivered, then they are acted on.
    const struct timespec none = {0, 0};
    ppoll(nullptr, 0, &none, HostWaitMask());
    HostDisplayActOnSignals();
}

void HostTerminalTell(const char* line) {
    HostDisplayTell(line);
}

void HostBell() {
    if (HostDisplayTaken()) {
        DrawUnlessKeyAhead();
        HostDisplayBell();
    } else if (isatty(STDOUT_FILENO)) {
        fflush(stdout);
        ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
        (void)ignored;
    }
}

bool HostTerminalEnd() {
    return HostDisplayEnd();
}

struct timespec HostTimeAfter(const struct timespec& start, uint16_t ms) {
    struct timespec end = start;
    end.tv_sec += ms / 1000;
    end.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_nsec -= 1000000000L;
        ++end.tv_sec;
    }
    return end;
}

bool HostTimeLeft(const struct timespec& end, const struct timespec& now, struct timespec& rest) {
    rest = {end.tv_sec - now.tv_sec, end.tv_nsec - now.tv_nsec};
    if (rest.tv_nsec < 0) {
        rest.tv_nsec += 1000000000L;
        --rest.tv_sec;
    }
    return rest.tv_sec >= 0;
}

// The pause between the steps of a continuous scroll. Stops, continues and
// resizes are acted on meanwhile, and a terminal gone ends the program.
void WaitMilliseconds(uint16_t ms) {
    HostDisplayDraw();
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const struct timespec end = HostTimeAfter(start, ms);
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct timespec rest;
        if (!HostTimeLeft(end, now, rest))
            return;
        if (!HostDisplayTaken()) {
            nanosleep(&rest, nullptr);
            return;
        }
        WaitForInput(&rest, false);
        if (HostSignalsNoted()) {
            HostDisplayActOnSignals();
            continue;
        }
        return;
    }
}
