// The signals the host terminal answers, once it has taken the terminal.
//
// A signal whose default action ends the process, and every fault of the
// program itself, gives the terminal back (HostTtyGiveBack) from its handler
// and then ends the process as that signal does: the shell sees the signal,
// and a core is dumped where the signal dumps one. A signal ignored when the
// program started stays ignored (faults excepted: the kernel ends the process
// for them anyway). The handlers run on a stack of their own, so that an
// overflow of the program's stack is answered too.
//
// A stop (SIGTSTP), a continue and a resize are only noted by their
// handlers; they are blocked except while the program waits (for a key, in a
// pause, for room in the terminal's output), and acted on there, where the
// whole library may be called.
#pragma once

#include <signal.h>

// Installs the handlers and blocks the noted signals. Once.
void HostSignalsInstall();

// The signal mask to wait with (ppoll): the noted signals unblocked.
const sigset_t* HostWaitMask();

// Whether a stop, a continue or a resize was noted and not yet taken.
bool HostSignalsNoted();

// Each takes its signal: true when it was noted since it was last taken.
bool HostTakeStop();
bool HostTakeContinue();
bool HostTakeResize();

// Gives the terminal back and stops the program as SIGTSTP would, until it
// is continued; the continue that wakes it is taken here. Any continue noted
// before the stop is taken too.
void HostStopHere();
