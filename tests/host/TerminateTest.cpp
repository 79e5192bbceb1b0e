// The programs' terminate handler (platform/host/Terminate.cpp), linked into
// this test as into the programs: one line on standard error that names
// what was thrown, then abort(), whose signal the host's handlers take to
// put the terminal back.

#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <exception>
#include <stdexcept>

namespace {

struct NotAStandardException {};

[[noreturn]] void ThrowThroughNoexcept(void (*thrower)()) noexcept {
    thrower();
    std::abort();
}

void ThrowRuntimeError() {
    throw std::runtime_error("the drive door is open");
}
void ThrowBadAlloc() {
    throw std::bad_alloc();
}
void ThrowInt() {
    throw 42;
}
void ThrowOwnType() {
    throw NotAStandardException();
}

// An exception whose message cannot be had: asking for it throws, inside
// the handler, which is then entered again.
void (*ThrowFromWhat)() = ThrowInt;
struct UnsayableError : std::exception {
    const char* what() const noexcept override {
        ThrowFromWhat();
        return "never";
    }
};
void ThrowUnsayable() {
    throw UnsayableError();
}

TEST(TerminateTest, NamesTheExceptionAndAborts) {
    struct Case {
        void (*thrower)();
        const char* line;
    };
    const Case cases[] = {
        {ThrowRuntimeError,
         "^terminate called after throwing an exception of type "
         "St13runtime_error: the drive door is open\n$"},
        {ThrowBadAlloc,
         "^terminate called after throwing an exception of type "
         "St9bad_alloc: std::bad_alloc\n$"},
        {ThrowInt, "^terminate called after throwing an exception of type i\n$"},
        {ThrowOwnType,
         "^terminate called after throwing an exception of type "
         "N12_GLOBAL__N_121NotAStandardExceptionE\n$"},
        {ThrowUnsayable,
         "^terminate called after throwing an exception of type "
         "N12_GLOBAL__N_114UnsayableErrorE: terminate called recursively\n$"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(ThrowThroughNoexcept(c.thrower), testing::KilledBySignal(SIGABRT), c.line)
            << c.line;
}

// Where standard error takes no writes the line is lost, and the handler
// still aborts rather than trying again.
TEST(TerminateTest, AbortsWhereStandardErrorIsClosed) {
    EXPECT_EXIT(
        {
            close(STDERR_FILENO);
            ThrowThroughNoexcept(ThrowRuntimeError);
        },
        testing::KilledBySignal(SIGABRT), "^$");
}

TEST(TerminateTest, WithoutAnExceptionSaysSo) {
    EXPECT_EXIT(std::terminate(), testing::KilledBySignal(SIGABRT),
                "^terminate called without an active exception\n$");
}

}  // namespace
