#include "tests/support/TestFiles.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

}  // namespace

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
    int handle = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (handle < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(handle, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    return close(handle) == 0 && done == bytes.size();
}

bool ScratchFolder::MakeFolder(const std::string& name) const {
    return mkdir(Path(name).c_str(), 0755) == 0;
}

bool ScratchFolder::Enter() {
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
    bool left = entered_from_.empty() || chdir(entered_from_.c_str()) == 0;
    // Depth first, so that a folder is empty by the time it is removed; links
    // are removed, never followed.
    bool gone = nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
    removed_ = left && gone;
    return removed_;
}

std::string NumberedLines(int n, const std::string& word) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += word + " " + std::to_string(i) + "\r\n";
    return text;
}
