// The directory browser: the listing of the names that match a typed
// pattern, over the host's directory search.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "CoreTest.h"
#include "core/Browser.h"

class BrowserTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        MakeFile("view.txt", NumberedLines(40));
        ASSERT_EQ(mkdir("sub", 0755), 0);
        MakeFile("sub/alpha.txt", "a");
        MakeFile("sub/beta.doc", "b");
        MakeFile("sub/.hidden", "h");
        ASSERT_EQ(mkdir("sub/inner", 0755), 0);
        StartOn({"view.txt"});
        Run(DoNextLine);
    }
    // Lists with the answer typed at the prompt; keys: those for the pauses.
    void List(const std::string& answer, int pauseKeys = 0) {
        TestTerminal::PushKeys(answer + "\r");
        for (int i = 0; i < pauseKeys + 1; ++i)
            TestTerminal::PushKey(' ');
        TestTerminal::OnKeyWait([this] {
            Shown.clear();
            for (int row = 1; row <= 25; ++row)
                Shown.push_back(ScreenRow(row));
        });
        Run(DoDirectory);
        TestTerminal::OnKeyWait(nullptr);
    }
    int Pauses() {
        int n = 0;
        for (const std::string& text : TestTerminal::StatusHistory())
            n += text == "-- Press Any Key for More --";
        return n;
    }
    void ExpectPageBack() {
        EXPECT_EQ(ScreenRow(1), "line 2");
        EXPECT_EQ(ScreenRow(24), "line 25");
        EXPECT_EQ(ScreenRow(25), StatusFor("view.txt", 61));
        EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
        EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    }
    std::vector<std::string> Shown;  // the screen at the last key wait
};

std::string Column(const std::string& name) {
    return name + std::string(name.size() < 16 ? 16 - name.size() : 0, ' ');
}

TEST_F(BrowserTest, ListsADirectoryEndingInASeparator) {
    for (const char* pattern : {"sub/", "sub\\", "SUB\\*.*"}) {
        SCOPED_TRACE(pattern);
        List(pattern);
        EXPECT_EQ(Shown[0], Column(".") + Column("..") + Column("HIDDEN~1") + Column("alpha.txt") +
                                "beta.doc");
        EXPECT_EQ(Shown[1], "inner");
        EXPECT_EQ(Shown[24], "-- Press Any Key to Continue --");
        ExpectPageBack();
    }
}

TEST_F(BrowserTest, EmptyAnswerAndDriveAloneListTheCurrentDirectory) {
    for (const char* pattern : {"", "C:", "c:"}) {
        SCOPED_TRACE(pattern);
        List(pattern);
        EXPECT_EQ(Shown[0], Column(".") + Column("..") + Column("sub") + "view.txt");
        ExpectPageBack();
    }
}

TEST_F(BrowserTest, PatternsAndDirectoryNames) {
    List("sub/*.txt");
    EXPECT_EQ(Shown[0], "alpha.txt");
    List("sub");
    EXPECT_EQ(Shown[0], "sub");  // the directory's own entry
    ExpectPageBack();
}

TEST_F(BrowserTest, NothingMatches) {
    for (const char* pattern : {"*.none", "nodir/", "D:", "sub/inner/"}) {
        SCOPED_TRACE(pattern);
        List(pattern);
        if (std::string(pattern) == "sub/inner/") {
            EXPECT_EQ(Shown[0], Column(".") + "..");  // an empty directory
            continue;
        }
        for (int row = 0; row < 24; ++row)
            EXPECT_EQ(Shown[row], "");
        EXPECT_EQ(Shown[24], "-- No File(s) Meet Specification.  Press Any Key to Continue --");
        ExpectPageBack();
    }
}

// Rows 1 to 23 hold five names each and row 24 the 116th alone before the
// first pause.
TEST_F(BrowserTest, PausesBeforeThe117thName) {
    ASSERT_EQ(mkdir("many", 0755), 0);
    for (int i = 1; i <= 117; ++i) {
        char name[32];
        snprintf(name, sizeof name, "many/f%03d", i);
        MakeFile(name, "");
    }
    List("many/f*.*", 1);
    EXPECT_EQ(Pauses(), 1);
    EXPECT_EQ(Shown[0], Column("f001") + Column("f002") + Column("f003") + Column("f004") + "f005");
    EXPECT_EQ(Shown[23], Column("f116") + "f117");
    ExpectPageBack();

    std::remove("many/f117");
    List("many/f*");
    EXPECT_EQ(Pauses(), 1);  // no further pause for 116 names
    EXPECT_EQ(Shown[23], "f116");
    EXPECT_EQ(Shown[24], "-- Press Any Key to Continue --");
}

// After a pause the listing goes on for 24 more rows of five before the
// next: the pause takes the key it waits for, and no other.
TEST_F(BrowserTest, PausesAgainAfterEach24RowsMore) {
    struct Case {
        int Names;
        int Pauses;
    } cases[] = {{236, 1}, {237, 2}, {356, 2}, {357, 3}};
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Names);
        char name[48];
        snprintf(name, sizeof name, "many%d", ++folder);
        ASSERT_EQ(mkdir(name, 0755), 0);
        for (int i = 1; i <= c.Names; ++i) {
            snprintf(name, sizeof name, "many%d/f%03d", folder, i);
            MakeFile(name, "");
        }
        const int before = Pauses();
        snprintf(name, sizeof name, "many%d/f*", folder);
        List(name, c.Pauses);
        EXPECT_EQ(Pauses() - before, c.Pauses);
        snprintf(name, sizeof name, "f%03d", c.Names);
        EXPECT_EQ(Shown[24], "-- Press Any Key to Continue --");
        EXPECT_NE(Shown[23].find(name), std::string::npos) << Shown[23];
        ExpectPageBack();
    }
}

// What a typed pattern is completed to: "*.*" after nothing, a drive or a
// folder, while it fits the 79 characters of an answer; the bytes after the
// answer's NUL, whatever a longer answer left there, are no part of it.
TEST(CompletePattern, AddsAllNamesToAPlace) {
    struct Case {
        std::string Typed;
        std::string Completed;
    } cases[] = {
        {"", "*.*"},
        {"a:", "a:*.*"},
        {"sub/", "sub/*.*"},
        {"sub\\", "sub\\*.*"},
        {"*.txt", "*.txt"},
        {std::string(74, 'd') + "\\", std::string(74, 'd') + "\\*.*"},  // 75 + 3
        {std::string(75, 'd') + "\\", std::string(75, 'd') + "\\"},
    };
    for (const Case& c : cases) {
        char pattern[TextSize];
        for (char& ch : pattern)
            ch = 'Z';
        memcpy(pattern, c.Typed.c_str(), c.Typed.size() + 1);
        CompletePattern(pattern);
        EXPECT_EQ(std::string(pattern, TextLength(pattern, TextSize)), c.Completed) << c.Typed;
    }
}
