// The files a test makes: a scratch folder of its own, and numbered lines to
// fill them with.
#pragma once

#include <string>

// A new, empty folder under /tmp (/tmp/vuer-<tag>-XXXXXX) for one test's
// files, removed with everything in it when the test is done.
class ScratchFolder {
public:
    // Makes the folder. A program that cannot make one stops at once with the
    // reason: none of its tests could run.
    explicit ScratchFolder(const std::string& tag);
    // Removes the folder unless Remove has.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path, and a name inside it.
    const std::string& Path() const { return path_; }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

    // A file of exactly these bytes, or a folder, at a name inside the folder
    // ("sub/inner.txt" once "sub" is made). False when it cannot be made.
    bool Write(const std::string& name, const std::string& bytes) const;
    bool MakeFolder(const std::string& name) const;

    // Makes the folder the current directory. The first time, the directory
    // it is entered from is kept, to go back to on Remove. False when the
    // change fails.
    bool Enter();

    // Goes back to the directory it was entered from, if it was, then removes
    // the folder and everything in it. True when all of that was done; after
    // that, a call does nothing more and answers true.
    bool Remove();

private:
    std::string path_;
    std::string entered_from_;
    bool removed_ = false;
};

// Writes a file of exactly these bytes at the path (made or emptied first).
// False when it cannot be written whole.
bool WriteFile(const std::string& path, const std::string& bytes);

// Lines of the word and a number from 1 to n, each ended with CR LF:
// "line 1\r\n" to "line n\r\n".
std::string NumberedLines(int n, const std::string& word = "line");

// Standard input replaced for the length of one test, and put back as it was
// when the object goes: by a pipe whose writing end the test holds, by a
// pseudo-terminal, or by a file.
class ReplacedInput {
public:
    enum class Kind { Pipe, Terminal };
    explicit ReplacedInput(Kind kind);
    explicit ReplacedInput(const std::string& path);
    ~ReplacedInput();
    ReplacedInput(const ReplacedInput&) = delete;
    ReplacedInput& operator=(const ReplacedInput&) = delete;

    // Whether standard input was replaced.
    bool Replaced() const { return saved_ >= 0; }

    // Writes all of the bytes into the pipe (up to what a pipe holds, 64 KiB,
    // while nothing reads it); false when that fails.
    bool Write(const std::string& bytes);

    // Closes the pipe's writing end: the reader meets the end.
    void CloseWriter();

private:
    void Take(int descriptor);

    int saved_ = -1;
    int writer_ = -1;  // the pipe's writing end
    int master_ = -1;  // the pseudo-terminal's other end
};
