// The scratch folder removes everything it holds, however deep, and nothing
// outside it that a link inside it leads to; it leaves the test in the
// directory it was entered from.
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string CurrentDirectory() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) != nullptr ? here : "";
}

TEST(ScratchFolder, RemovesADeepTreeButNothingALinkLeadsTo) {
    ScratchFolder outside("outside");
    ASSERT_TRUE(outside.MakeFolder("kept"));
    ASSERT_TRUE(outside.Write("kept/file", "kept"));

    std::string path;
    {
        ScratchFolder folder("scratch");
        path = folder.Path();
        ASSERT_TRUE(folder.Write("empty", ""));
        ASSERT_EQ(symlink(outside.Path("kept").c_str(), folder.Path("link-to-folder").c_str()), 0);
        ASSERT_EQ(symlink(outside.Path("kept/file").c_str(), folder.Path("link-to-file").c_str()),
                  0);
        // Folders nested past the longest path, made from inside each other.
        const std::string before = CurrentDirectory();
        ASSERT_TRUE(folder.Enter());
        const std::string name(200, 'd');
        for (size_t depth = 0; depth * (name.size() + 1) < 2 * PATH_MAX; ++depth) {
            ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
            ASSERT_EQ(chdir(name.c_str()), 0);
        }
        ASSERT_TRUE(WriteFile("deepest", "x"));
        EXPECT_TRUE(folder.Remove());
        EXPECT_EQ(CurrentDirectory(), before);
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(folder.Remove()) << "a second Remove";
    }
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(Exists(outside.Path("kept/file")));
}

TEST(ScratchFolder, IsRemovedWhenItGoes) {
    std::string path;
    {
        ScratchFolder folder("scratch");
        path = folder.Path();
        ASSERT_TRUE(folder.MakeFolder("sub"));
        ASSERT_TRUE(folder.Write("sub/file", "bytes"));
        ASSERT_TRUE(Exists(folder.Path("sub/file")));
    }
    EXPECT_FALSE(Exists(path));
}

}  // namespace
