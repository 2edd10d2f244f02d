/*
 * Checks WriteAllBytes on real files: a write makes or replaces a regular file, while a link, a
 * FIFO, a folder and a path in a missing folder each fail with one warning.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/diagnostics/log.h"
#include "platform/services/desktop/screen_image.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

namespace fs = std::filesystem;

// The shared picture is written with this: over a regular file or as a new one, and nothing else.
TEST(WriteAllBytes, ReplacesOnlyARegularFile) {
    const std::string dir = FreshTestDir();
    const std::vector<uint8_t> bytes{'P', 'N', 'G'};
    const std::string picture = dir + "/shared img.png";
    ASSERT_TRUE(WriteAllBytes(picture, bytes));
    ASSERT_TRUE(WriteAllBytes(picture, {'N', 'E', 'W'}));
    EXPECT_EQ(ReadFile(picture), "NEW");

    const std::string outside = FreshTestDir("outside") + "/victim.txt";
    WriteFile(outside, "precious");
    const std::string link = dir + "/link.png";
    fs::create_symlink(outside, link);
    const std::string fifo = dir + "/fifo.png";
    // Nothing reads from this FIFO, so a plain blocking open for writing would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir + "/folder.png");
    for (const std::string& bad : {link, fifo, dir + "/folder.png", dir + "/missing/shared img.png"}) {
        // Made anew on each pass, so the count covers this path alone.
        LogCapture log;
        EXPECT_FALSE(WriteAllBytes(bad, bytes)) << bad;
        ASSERT_EQ(log.Count(LogLevel::Warning), 1) << bad;
        EXPECT_TRUE(log.Contains("could not write " + bad)) << log.lines[0].message;
    }
    // A write that followed the link would have returned true and changed this text.
    EXPECT_EQ(ReadFile(outside), "precious");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

} // namespace
} // namespace snow::test
