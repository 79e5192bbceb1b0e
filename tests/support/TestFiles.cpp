/*
 * Gives tests real files, a folder of their own under /tmp and a replaced standard input, and
 * undoes these changes afterwards. ScratchFolder creates its folder on construction; Enter moves
 * the process into it, and Remove, called directly or by the destructor, goes back and deletes the
 * tree. ReplacedInput passes a pipe, a pseudo-terminal or an opened file to Take, which puts it on
 * descriptor 0 and keeps a copy of the old input for the destructor. The working folder and
 * descriptor 0 are shared by the whole process.
 */
#include "tests/support/TestFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Removes the entry at name in the folder open as parent, and for a folder
// everything in it first. Names are taken relative to their folder, so that
// a tree deeper than the longest path still goes; links are removed, never
// followed.
bool RemoveTree(int parent, const char* name) {
    if (unlinkat(parent, name, 0) == 0)
        return true;
    if (errno != EISDIR)
        return false;
    int handle = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (handle < 0)
        return false;
    // On success the stream owns handle and closedir closes it; only when this fails must handle
    // be closed by hand.
    DIR* folder = fdopendir(handle);
    if (folder == nullptr) {
        close(handle);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = readdir(folder)) {
        // The call stands before emptied, so one failure does not keep the remaining entries from
        // being removed.
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            emptied = RemoveTree(dirfd(folder), entry->d_name) && emptied;
    }
    closedir(folder);
    return emptied && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool WriteFile(const std::string& path, const std::string& bytes) {
    int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (handle < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(handle, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    // close comes first so that the handle is released even after a short write; its own error
    // counts as a failure too.
    return close(handle) == 0 && done == bytes.size();
}

ScratchFolder::ScratchFolder(const std::string& tag) {
    std::string pattern = "/tmp/vuer-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror(pattern.c_str());
        abort();
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    Remove();
}

bool ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    return WriteFile(Path(name), bytes);
}

bool ScratchFolder::MakeFolder(const std::string& name) const {
    return mkdir(Path(name).c_str(), 0755) == 0;
}

bool ScratchFolder::Enter() {
    // Only the first call notes the starting folder. A second would note the scratch folder
    // itself, and Remove could not lead back.
    if (entered_from_.empty()) {
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr)
            return false;
        entered_from_ = here;
    }
    return chdir(path_.c_str()) == 0;
}

bool ScratchFolder::Remove() {
    if (removed_)
        return true;
    // Leaves the folder first, so the process does not stand in a deleted one. Deletion is tried
    // even if that fails, but removed_ then stays false and a later call tries again.
    bool left = entered_from_.empty() || chdir(entered_from_.c_str()) == 0;
    bool gone = RemoveTree(AT_FDCWD, path_.c_str());
    removed_ = left && gone;
    return removed_;
}

std::string NumberedLines(int n, const std::string& word) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += word + " " + std::to_string(i) + "\r\n";
    return text;
}

ReplacedInput::ReplacedInput(Kind kind) {
    if (kind == Kind::Pipe) {
        int ends[2];
        // Close-on-exec keeps a program started by the test from inheriting the writing end, which
        // would hold back the end of input after CloseWriter.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        writer_ = ends[1];
        Take(ends[0]);
        return;
    }
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return;
    const char* name = ptsname(master_);
    if (name != nullptr)
        Take(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
}

ReplacedInput::ReplacedInput(const std::string& path) {
    Take(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// Takes over descriptor and closes it once it is copied to descriptor 0. If the copying fails,
// saved_ becomes -1, which tells the destructor there is nothing to restore.
void ReplacedInput::Take(int descriptor) {
    if (descriptor < 0)
        return;
    saved_ = dup(STDIN_FILENO);
    if (saved_ < 0 || dup2(descriptor, STDIN_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        saved_ = -1;
    }
    close(descriptor);
}

ReplacedInput::~ReplacedInput() {
    if (saved_ >= 0) {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    CloseWriter();
    if (master_ >= 0)
        close(master_);
}

bool ReplacedInput::Write(const std::string& bytes) {
    size_t done = 0;
    while (writer_ >= 0 && done < bytes.size()) {
        const ssize_t wrote = write(writer_, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    // Without an open writing end the result is false, even for empty bytes.
    return writer_ >= 0;
}

void ReplacedInput::CloseWriter() {
    if (writer_ >= 0)
        close(writer_);
    writer_ = -1;
}
