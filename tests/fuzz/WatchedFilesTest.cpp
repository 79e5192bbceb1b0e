// The reads of the fuzz runs: after each read into the block buffer, the
// cells that the line engine must not read are unreadable, so that the
// replays and the fuzz target catch it reading a stale byte. Checked only
// under AddressSanitizer; elsewhere a read is the host's.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CoreRun.h"
#include "WatchedFiles.h"
#include "core/Window.h"
#include "platform/FileIo.h"

#if defined(VUER_ASAN)
#include <sanitizer/asan_interface.h>
#endif

TEST(WatchedReads, CellsPastTheBytesReadAreUnreadableUntilUnwatched) {
#if !defined(VUER_ASAN)
    GTEST_SKIP() << "reads are watched only under AddressSanitizer";
#else
    CoreRunSetUp();  // a scratch folder to write the files in
    static BlockData BlockBuffer;
    WatchBlockBuffer(BlockBuffer);
    struct Case {
        const char* what;
        size_t length;      // of the file
        size_t firstStale;  // the first cell of BlockBuffer made unreadable
    };
    const Case cases[] = {
        // Bytes at 1 to 7; an end mark may go into cell 8.
        {"a short read", 7, 9},
        // More follows: nothing may be read past the block.
        {"a full block with more after it", BlockSize + 100, BlockSize + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream("watched") << std::string(c.length, 'x');
        FileRecord file;
        OpenFile(file, "watched");
        ASSERT_TRUE(file.IsOpen);
        FileLength(file, Window.FileBytes);
        uint16_t count = 0;
        ReadBlock(file, &BlockBuffer[1], BlockSize, count);
        EXPECT_EQ(count, c.length < BlockSize ? c.length : BlockSize);
        EXPECT_EQ(__asan_region_is_poisoned(&BlockBuffer[0], c.firstStale), nullptr);
        EXPECT_TRUE(__asan_address_is_poisoned(&BlockBuffer[c.firstStale]));
        EXPECT_TRUE(__asan_address_is_poisoned(&BlockBuffer[BlockSize + 1]));
        CloseFile(file);
        UnwatchBlockBuffer();
        EXPECT_EQ(__asan_region_is_poisoned(&BlockBuffer[0], sizeof BlockBuffer), nullptr);
    }
#endif
}
