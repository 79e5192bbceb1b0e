// What both programs do when std::terminate is called (an exception that
// nothing catches, or one thrown while another is handled): one line on
// standard error naming the exception, then abort(), whose signal the
// host's handlers take to put the terminal back as it was.
//
// This takes the place of the C++ runtime's own handler of the same name.
// That one writes the exception's type in C++ notation, for which the
// runtime's demangler (about 47 KB of code and tables) would be linked into
// every run, only for a line that a sound run never writes; here the type
// is named as the compiler records it. Being defined in the program, not
// in a library, it is the one the linker takes.

#include <cxxabi.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace {

void Say(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    // A handler that throws while the line is written ends here.
    static bool terminating = false;
    if (terminating) {
        Say("terminate called recursively\n");
        std::abort();
    }
    terminating = true;
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) {
        Say("terminate called without an active exception\n");
        std::abort();
    }
    Say("terminate called after throwing an exception of type ");
    Say(type->name());
    try {
        throw;
    } catch (const std::exception& exception) {
        Say(": ");
        Say(exception.what());
    } catch (...) {
    }
    Say("\n");
    std::abort();
}

}  // namespace __gnu_cxx
