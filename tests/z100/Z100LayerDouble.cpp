/*
 * Bytes sent through MonitorOutputChar go both into a log and into one emulated console, and key
 * reads empty a queue. All three outlive a single test, so a test calls Reset first.
 */
#include "Z100LayerDouble.h"

#include <deque>

#include <gtest/gtest.h>

#include "platform/Dos.h"
#include "platform/Z100Rom.h"

namespace {

std::vector<uint8_t> SentBytes;
Z100Console Console;
std::deque<uint8_t> Keys;

}  // namespace

void MonitorOutputChar(uint8_t ch) {
    SentBytes.push_back(ch);
    Console.Write(ch);
}

uint8_t DosDirectConsoleInput() {
    if (Keys.empty()) {
        // An empty queue fails the test but still returns 0, so the caller goes on.
        ADD_FAILURE() << "a key was read but none was queued";
        return 0;
    }
    const uint8_t code = Keys.front();
    Keys.pop_front();
    return code;
}

namespace z100test {

void Reset() {
    SentBytes.clear();
    Console.Reset();
    Keys.clear();
}

const std::vector<uint8_t>& Sent() {
    return SentBytes;
}
void ClearSent() {
    SentBytes.clear();
}
Z100Console& Screen() {
    return Console;
}

void QueueKeys(std::initializer_list<uint8_t> codes) {
    Keys.insert(Keys.end(), codes.begin(), codes.end());
}

size_t KeysLeft() {
    return Keys.size();
}

}  // namespace z100test
