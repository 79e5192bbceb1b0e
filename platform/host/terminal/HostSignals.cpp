#include "platform/host/terminal/HostSignals.h"

#include <errno.h>
#include <string.h>
#include <time.h>

#include "platform/host/terminal/HostTty.h"

namespace {

// Signals whose default action ends the process.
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

// The faults of the program itself.
bool IsFault(int signalNumber) {
    return signalNumber == SIGILL || signalNumber == SIGTRAP || signalNumber == SIGABRT ||
           signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGSEGV ||
           signalNumber == SIGSYS;
}

// The signals noted by the handlers and not yet acted on, how the program
// waits for them, and the stack the handlers run on.
struct Noted {
    volatile sig_atomic_t Stop = 0;
    volatile sig_atomic_t Continue = 0;
    volatile sig_atomic_t Resize = 0;
    // The signal mask while waiting: the noted signals come through.
    sigset_t WaitMask = {};
    bool StopHandled = false;  // SIGTSTP was not ignored on entry
    // The handlers' own stack: enough for giving the terminal back, which
    // calls only the system.
    alignas(16) char HandlerStack[64 * 1024] = {};
};

Noted Signals;

// Gives the terminal back, then has the signal act as it does by default:
// raised while it is blocked (in its handler, or deferred), it is delivered
// when unblocked here. Async-signal-safe. The signal stays unblocked on
// return (after a stop, when the process is continued).
void ActByDefault(int signalNumber) {
    HostTtyGiveBack();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    sigset_t only = {};  // zeroed as well as emptied, as every set here
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    raise(signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void OnEndingSignal(int signalNumber) {
    ActByDefault(signalNumber);
}

void OnStop(int) {
    Signals.Stop = 1;
}
void OnContinue(int) {
    Signals.Continue = 1;
}
void OnResize(int) {
    Signals.Resize = 1;
}

enum class Handling { Ending, Noted };

void Catch(int signalNumber, void (*handler)(int), Handling handling) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    if (handling == Handling::Ending) {
        // With every other signal held off, on the handlers' own stack.
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
    } else {
        sigemptyset(&action.sa_mask);
    }
    sigaction(signalNumber, &action, nullptr);
}

bool IgnoredOnEntry(int signalNumber) {
    struct sigaction old;
    return sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

bool Take(volatile sig_atomic_t& noted) {
    if (!noted)
        return false;
    noted = 0;
    return true;
}

}  // namespace

void HostSignalsInstall() {
    stack_t stack = {};  // no flags: the stack is to be used
    stack.ss_sp = Signals.HandlerStack;
    stack.ss_size = sizeof Signals.HandlerStack;
    sigaltstack(&stack, nullptr);
    for (int s : EndingSignals) {
        if (IsFault(s) || !IgnoredOnEntry(s))
            Catch(s, OnEndingSignal, Handling::Ending);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        if (!IgnoredOnEntry(s))
            Catch(s, OnEndingSignal, Handling::Ending);
    }
    sigset_t noted = {}, old = {};
    sigemptyset(&noted);
    sigaddset(&noted, SIGCONT);
    sigaddset(&noted, SIGWINCH);
    Signals.StopHandled = !IgnoredOnEntry(SIGTSTP);
    if (Signals.StopHandled)
        sigaddset(&noted, SIGTSTP);
    sigprocmask(SIG_BLOCK, &noted, &old);
    Signals.WaitMask = old;
    sigdelset(&Signals.WaitMask, SIGCONT);
    sigdelset(&Signals.WaitMask, SIGWINCH);
    if (Signals.StopHandled)
        sigdelset(&Signals.WaitMask, SIGTSTP);
    Catch(SIGCONT, OnContinue, Handling::Noted);
    Catch(SIGWINCH, OnResize, Handling::Noted);
    if (Signals.StopHandled)
        Catch(SIGTSTP, OnStop, Handling::Noted);
}

const sigset_t* HostWaitMask() {
    return &Signals.WaitMask;
}

bool HostSignalsNoted() {
    return Signals.Stop || Signals.Continue || Signals.Resize;
}

bool HostTakeStop() {
    return Take(Signals.Stop);
}

bool HostTakeContinue() {
    return Take(Signals.Continue);
}

bool HostTakeResize() {
    return Take(Signals.Resize);
}

void HostStopHere() {
    Signals.Continue = 0;
    ActByDefault(SIGTSTP);  // stops here until continued
    sigset_t only = {};
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    Catch(SIGTSTP, OnStop, Handling::Noted);
    // The SIGCONT that woke the program waits, blocked; it is taken here.
    sigset_t continued = {};
    sigemptyset(&continued);
    sigaddset(&continued, SIGCONT);
    const struct timespec none = {0, 0};
    while (sigtimedwait(&continued, nullptr, &none) == SIGCONT) {
    }
    Signals.Continue = 0;
}
