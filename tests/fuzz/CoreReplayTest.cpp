// The viewer core over inputs in the fuzz target's form: a few made by hand
// that take every command over awkward files, and each input the fuzzer
// found a fault with, replayed without the fuzzer.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "CoreRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestTerminal.h"

namespace {

// An input in the fuzz target's form: files "a" and "b" written out whole
// (no repeat, no padding), the command-line choice, the shift and the keys.
std::string Input(const std::string& a, const std::string& b, const std::string& keys,
                  uint8_t choice = 0, uint8_t shift = 0) {
    auto shape = [](const std::string& bytes) {
        std::string header;
        header += char(bytes.size() & 0xFF);
        header += char(bytes.size() >> 8);
        header += std::string(4, '\0');  // once, no padding
        return header;
    };
    return shape(a) + shape(b) + char(choice) + char(shift) + a + b + keys;
}

// With VUER_FUZZ_SEEDS naming a folder, each input replayed is also written
// there, named by its bytes' FNV-1a hash: so the fuzzer's seed corpus in the
// tree (tests/fuzz/corpus/core, read by .ci/fuzz) is made from these inputs.
void WriteSeed(const std::string& input) {
    const char* folder = getenv("VUER_FUZZ_SEEDS");
    if (folder == nullptr || *folder == '\0')
        return;
    uint64_t hash = 14695981039346656037u;
    for (unsigned char byte : input)
        hash = (hash ^ byte) * 1099511628211u;
    char name[32];
    snprintf(name, sizeof name, "/replay-%016llx", static_cast<unsigned long long>(hash));
    std::ofstream(std::string(folder) + name, std::ios::binary) << input;
}

const char* Replay(const std::string& input) {
    WriteSeed(input);
    return CoreRun(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Every command: lines and pages both ways, both ends, shifts, help, both
// scrolls (one stopped by a key, one running to the end), the listing, the
// next file and a typed name.
const std::string EveryCommand =
    "\r\x05 B\xC7\xCF\xCD\xCD\xCB?x"
    "\x04"
    "5"
    "\xFE\x03z"  // scroll on at speed 5, stopped after 4 lines
    "\x15"
    "1"  // scroll back to the top
    "D\r "
    "Dsub/\r "  // the listing of the folder and of sub
    "Ny"
    "FREADME\r"
    "Fnope\r"
    "Nn\r"
    "\x04"
    "9"  // scroll on to the end
    "E\x05\x12\xC7";

}  // namespace

TEST(CoreReplay, EveryCommandOverAwkwardFiles) {
    struct Case {
        const char* what;
        std::string input;
    };
    const std::string block(8192, 'x');
    const std::vector<Case> cases = {
        {"text files", Input(NumberedLines(100), NumberedLines(30), EveryCommand)},
        {"empty files", Input("", "", EveryCommand)},
        {"line feeds only", Input(std::string(9000, '\n'), "\n", EveryCommand)},
        {"carriage returns only", Input(std::string(9000, '\r'), "\r", EveryCommand)},
        {"end marks and bit 7", Input(std::string("\x1A\x9A\x8A\n\x1A", 5) + NumberedLines(40),
                                      std::string(20, '\x9A'), EveryCommand)},
        {"NUL bytes and tabs", Input(std::string(300, '\0') + std::string(300, '\t'),
                                     std::string(8193, '\t'), EveryCommand)},
        {"a line feed on a block's edge",
         Input(block.substr(1) + "\n" + block + "\n", "z", EveryCommand)},
        {"the names in another order, a directory among them",
         Input(NumberedLines(30), NumberedLines(60), EveryCommand, 0x0F)},
        {"a file cut short while viewed",
         Input(NumberedLines(3000), NumberedLines(30), "  E\xFD\x02" + EveryCommand)},
        {"files emptied and grown while viewed",
         Input(NumberedLines(3000), NumberedLines(30),
               std::string("E\xFD\x00\x05\xFD\xFF\xFD\x01", 8) + EveryCommand +
                   "\xFD\x80"
                   "E")},
        {"the largest shift",
         Input(std::string(9000, 'w'), NumberedLines(5), EveryCommand, 0, 255)},
        {"UTF-8: characters and broken sequences on a block's edge",
         Input(block.substr(3) + "\xF1\x8A\x80" + block.substr(2) + "\xF0\x9F\x9A" + "\n" +
                   NumberedLines(30),
               "caf\xC3\xA9 \xE2\x9C\x8A", EveryCommand, 0x10)},
        {"UTF-8: a file cut short inside a character while viewed",
         Input(std::string(511, 'u') + "\xF0\x9F\x9A\x80" + NumberedLines(3000), "\xC3",
               "  E\xFD\x04" + EveryCommand, 0x10)},
        {"UTF-8: the largest shift over wide characters",
         Input(std::string(3000, '\xE6') + NumberedLines(5), "\xEF\xBB\xBF", EveryCommand, 0x10,
               255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* broken = Replay(c.input);
        EXPECT_EQ(broken, nullptr) << broken;
        EXPECT_EQ(TestTerminal::KeysLeft(), 0u) << "every key was taken";
        EXPECT_EQ(TestTerminal::KeysMissing(), 1) << "only Quit came from the empty script";
    }
}

// A file cut short under the page, after a line back: the page's bottom
// line is no longer in the file, so the forward moves find the end of the
// file on the page and refuse. (They used to walk on past the end mark,
// loading blocks beyond the file's last, and drew an empty page.)
TEST(CoreReplay, ForwardMovesOverAFileCutShortUnderThePage) {
    struct Case {
        const char* what;
        const char* move;
    };
    // clang-format off
    const Case cases[] = {
        {"NextLine", "\r"},
        {"NextScreen", " "},
        {"ScrollNext", "\x04"},
    };
    // clang-format on
    auto page = [] {
        std::vector<std::string> rows;
        for (int row = 1; row <= 24; ++row)
            rows.push_back(TestTerminal::Text(row));
        return rows;
    };
    // The end, the file cut to 256 bytes, a line back.
    const std::string before = "E\xFD\x02\x05";
    ASSERT_EQ(Replay(Input(NumberedLines(3000), "b", before)), nullptr);
    const std::vector<std::string> shown = page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* broken = Replay(Input(NumberedLines(3000), "b", before + c.move));
        EXPECT_EQ(broken, nullptr) << broken;
        std::vector<std::string> status = TestTerminal::StatusHistory();
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), "-- Cannot Move Past End of File --");
        EXPECT_EQ(page(), shown) << "the page stays";
    }
}

// A file emptied while it is viewed, then shown again: the place saved for it
// lies after the end mark of what is left. The page is then the empty file's
// one empty row. (The reader used to go on past the end mark, loading blocks
// beyond the file's last.)
TEST(CoreReplay, AFileShownAgainAfterItWasEmptied) {
    struct Case {
        const char* what;
        std::string input;
    };
    // clang-format off
    const Case cases[] = {
        // Viewing a one-line file of two blocks; it is emptied; the next file
        // is offered, refused, then the viewed file itself is taken again.
        {"made by hand", Input(std::string(9000, 'x'), "b\n", std::string("\xFD\x00" "Nny", 5))},
        // The fuzzer's input: the same through a NextFile prompt answered
        // with many keys, and a shift of 16384 columns.
        {"found by the fuzzer",
         std::string("\x00\x00\x00\x00\x3B\x00\x00\x00\x00\xD6\x73\x2B\x79\x40\x6E\x68\x68\x04\xD6", 19) +
             std::string(74, '\0') +
             std::string("\x3B\x00\x00\x00\x00\xD6\x73\x2B\x79\x40\x6E\x68\x68\x04\xD6", 15) +
             std::string(102, '\0') + std::string("\x10", 1) + std::string(19, '\0') +
             std::string("\x6A\xD7\x29\x53\x5D\xFD", 6) + std::string(8, '\0') +
             std::string("\x10", 1) + std::string(19, '\0') +
             std::string("\x6A\xD7\x29\x53\x5D\xFD\x7F\x00\x00\x04\x29", 11)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* broken = Replay(c.input);
        EXPECT_EQ(broken, nullptr) << broken;
    }
    EXPECT_EQ(TestTerminal::Text(1), "");
    EXPECT_EQ(TestTerminal::Text(2), "");
}
