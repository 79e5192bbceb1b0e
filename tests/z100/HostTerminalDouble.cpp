#include "HostTerminalDouble.h"

#include <gtest/gtest.h>

namespace hostdouble {

std::function<HostKey()> NextKey;
std::function<bool()> KeyWaiting;
int KeysTaken = 0;
int Bells = 0;
int Checks = 0;
HostPaint AttachedPaint = nullptr;
const char* AttachedName = nullptr;

void Reset() {
    NextKey = nullptr;
    KeyWaiting = nullptr;
    KeysTaken = 0;
    Bells = 0;
    Checks = 0;
}

}  // namespace hostdouble

void HostTerminalAttach(HostPaint paint, const char* programName) {
    hostdouble::AttachedPaint = paint;
    hostdouble::AttachedName = programName;
}

bool HostKeyWaiting() {
    return hostdouble::KeyWaiting ? hostdouble::KeyWaiting() : false;
}

// A wait the script does not answer fails the test, then ends what is
// running: RETURN ends a prompt, q quits the viewer.
HostKey HostTakeKey() {
    ++hostdouble::KeysTaken;
    if (hostdouble::NextKey) {
        return hostdouble::NextKey();
    }
    ADD_FAILURE() << "the machine waited for a key the test never gives";
    return hostdouble::KeysTaken % 2 ? hostdouble::Named(HostKeyName::Enter)
                                     : hostdouble::Char('q');
}

void HostTerminalCheckBeforeViewing() {
    ++hostdouble::Checks;
}

void HostBell() {
    ++hostdouble::Bells;
}

bool HostTerminalEnd() {
    return true;
}
