// The programs' terminate handler (platform/host/Terminate.cpp), linked into
// this test as into the programs: one line on standard error that names
// what was thrown, then abort(), whose signal the host's handlers take to
// put the terminal back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <exception>
#include <stdexcept>
#include <string>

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

// A message longer than the pipe that standard error is, whose write a
// signal cuts short once the pipe is full: the rest follows, and the line
// comes out whole, once.
std::string LongMessage() {
    std::string text;
    for (int i = 0; text.size() < 10000; ++i)
        text += std::to_string(i) + ' ';
    return text;
}
void ThrowLongMessage() {
    throw std::runtime_error(LongMessage());
}
void Interrupted(int) {}

TEST(TerminateTest, GoesOnAfterAShortWrite) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_GT(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        struct sigaction action = {};
        action.sa_handler = Interrupted;
        sigaction(SIGUSR1, &action, nullptr);
        ThrowThroughNoexcept(ThrowLongMessage);
    }
    close(ends[1]);
    // The line's start goes in whole writes. Once the pipe holds more, the
    // child is in the write of the message, which the pipe cannot take:
    // the signal ends that write with what it has written so far.
    const std::string start =
        "terminate called after throwing an exception of type "
        "St13runtime_error: ";
    int held = 0;
    int status = 0;
    pid_t ended = 0;
    while (ioctl(ends[0], FIONREAD, &held) == 0 && held <= static_cast<int>(start.size()) &&
           (ended = waitpid(child, &status, WNOHANG)) == 0)
        usleep(1000);
    kill(child, SIGUSR1);
    std::string said;
    char chunk[1024];
    ssize_t got;
    while ((got = read(ends[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    if (ended == 0) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_EQ(said, start + LongMessage() + "\n");
}

TEST(TerminateTest, WithoutAnExceptionSaysSo) {
    EXPECT_EXIT(std::terminate(), testing::KilledBySignal(SIGABRT),
                "^terminate called without an active exception\n$");
}

}  // namespace
