#include "platform/host/HostOptions.h"

#include <stdio.h>
#include <string.h>

#include "platform/Program.h"
#include "platform/host/terminal/HostTerminalParts.h"

namespace {

// The status of a command line the program refuses.
constexpr int RefusedStatus = 2;

// The version line of the usage screen: the version text, whose two blanks
// separate it from the copyright notice.
void WriteVersionLine(FILE* out) {
    fprintf(out, "%s%s\n", ProgramVersionText(), ProgramCopyrightNotice());
}

void WriteUsage(FILE* out, const char* program) {
    fprintf(out,
            "Usage: %s [OPTION]... [FILE]...\n"
            "Views up to ten text files, a page at a time, on an 80x25 screen.\n"
            "With no FILE, or where FILE is -, views standard input when it is not\n"
            "a terminal.\n"
            "\n"
            "  -u, --utf-8    read the files as UTF-8: each character one column\n"
            "  -h, --help     print this help and end\n"
            "  -V, --version  print the version and end\n"
            "  --             end the options: every later word is a FILE\n"
            "\n"
            "In %s, H or ? lists the keys. Search, an extension of ours that the\n"
            "help screen leaves out: / finds a typed text forward, \\ back; Enter\n"
            "alone at its prompt repeats the last. The manual page tells the rest:\n"
            "man %s\n",
            program, program, program);
}

// The last part of the name the program was called by.
const char* ProgramName(const char* calledAs, const char* program) {
    if (calledAs == nullptr || calledAs[0] == '\0')
        return program;
    const char* slash = strrchr(calledAs, '/');
    const char* name = slash != nullptr ? slash + 1 : calledAs;
    return name[0] != '\0' ? name : program;
}

// The status of what was written to standard output: a full disk or a
// closed pipe is an error the caller is told of.
int WrittenStatus() {
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

// An option the program does not know, quoted as a message shows a text
// from outside, so that nothing in it acts on the terminal.
int Refuse(const char* program, const char* option) {
    char shown[256];
    fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help' for more information.\n", program,
            HostVisibleText(option, shown, sizeof shown), program);
    return RefusedStatus;
}

enum class Asked { Nothing, Help, Version };

}  // namespace

bool HostAnswerOptions(const char* calledAs, const char* program, int& count, char**& words,
                       HostChoices& choices, int& status) {
    const char* name = ProgramName(calledAs, program);
    Asked asked = Asked::Nothing;
    int taken = 0;
    for (; taken < count && words[taken] != nullptr; ++taken) {
        const char* word = words[taken];
        if (strcmp(word, "--") == 0) {
            ++taken;
            break;
        }
        if (word[0] != '-' || word[1] == '\0')
            break;  // the first name, or "-"
        if (word[1] == '-') {
            if (strcmp(word, "--utf-8") == 0) {
                choices.Utf8 = true;
            } else if (strcmp(word, "--help") == 0) {
                asked = Asked::Help;
            } else if (strcmp(word, "--version") == 0) {
                asked = Asked::Version;
            } else {
                status = Refuse(name, word);
                return true;
            }
        } else {
            for (const char* letter = word + 1; *letter != '\0'; ++letter) {
                switch (*letter) {
                case 'u': choices.Utf8 = true; break;
                case 'h': asked = Asked::Help; break;
                case 'V': asked = Asked::Version; break;
                default: {
                    // The letter alone names it; a byte of a character beyond
                    // ASCII names it with the rest of the word.
                    char option[3] = {'-', *letter, '\0'};
                    status = Refuse(name, (*letter & 0x80) != 0 ? word : option);
                    return true;
                }
                }
            }
        }
        // The first of --help and --version answers, as soon as it is read.
        if (asked != Asked::Nothing)
            break;
    }
    if (asked == Asked::Help) {
        WriteUsage(stdout, name);
        status = WrittenStatus();
        return true;
    }
    if (asked == Asked::Version) {
        WriteVersionLine(stdout);
        status = WrittenStatus();
        return true;
    }
    count -= taken;
    words += taken;
    return false;
}
