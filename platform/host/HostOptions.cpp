#include "platform/host/HostOptions.h"

#include <stdio.h>
#include <string.h>

#include "platform/Program.h"

namespace {

// The version line of the usage screen: the version text, whose two blanks
// separate it from the copyright notice.
void WriteVersionLine(FILE* out) {
    fprintf(out, "%s%s\n", ProgramVersionText(), ProgramCopyrightNotice());
}

void WriteUsage(FILE* out, const char* program) {
    WriteVersionLine(out);
    fprintf(out, "\n%s\n\n", ProgramUsageText());
    fprintf(out,
            "Views up to ten text files, a page at a time, on an 80x25 screen.\n"
            "In %s, H or ? lists the keys; \"%s -- name\" views a file whose\n"
            "name begins with \"--\". The manual page tells the rest: man %s\n"
            "Search, an extension of ours that the help screen leaves out: / finds a\n"
            "typed text forward, \\ back; Enter alone at its prompt repeats the last.\n",
            program, program, program);
}

}  // namespace

bool HostAnswerOptions(const char* program, int& count, char**& words, int& status) {
    if (count == 1 && words[0] != nullptr) {
        const bool help = strcmp(words[0], "--help") == 0;
        const bool version = strcmp(words[0], "--version") == 0;
        if (help || version) {
            if (help)
                WriteUsage(stdout, program);
            else
                WriteVersionLine(stdout);
            // A full disk or a closed pipe is an error the caller is told of.
            status = fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
            return true;
        }
    }
    if (count > 0 && words[0] != nullptr && strcmp(words[0], "--") == 0) {
        --count;
        ++words;
    }
    return false;
}
