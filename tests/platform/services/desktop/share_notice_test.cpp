/*
 * Runs HomeShortened over pairs of home and folder, with HOME set for the row before the call, and
 * compares the text it returns.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/services/desktop/share_notice.h"
#include "support/case_name.h"
#include "support/env_guard.h"

namespace snow::test {
namespace {

struct ShortCase {
    const char* name;
    // Null in the NoHome row, where the folder must come back whole.
    const char* home;
    const char* folder;
    const char* shown;
};

class HomeShortenedFolder : public testing::TestWithParam<ShortCase> {};

// Starts with a tilde only under the home folder.
TEST_P(HomeShortenedFolder, TildeOnlyUnderHome) {
    const ShortCase& c = GetParam();
    const EnvGuard home("HOME", c.home);
    EXPECT_EQ(HomeShortened(c.folder), c.shown);
}

// Matching the leading characters is not enough: /home/anna/.cache begins with /home/ann but
// continues with a letter, so it stays whole. A home of /home/ann/ still gives one slash after the
// tilde. Homes of / and of the relative path home shorten nothing.
INSTANTIATE_TEST_SUITE_P(
    , HomeShortenedFolder,
    testing::Values(ShortCase{"UnderHome", "/home/ann", "/home/ann/.cache/snowlane", "~/.cache/snowlane"},
                    ShortCase{"HomeWithASlash", "/home/ann/", "/home/ann/.local/share/snowlane",
                              "~/.local/share/snowlane"},
                    ShortCase{"HomeItself", "/home/ann", "/home/ann", "~"},
                    ShortCase{"ALongerNameIsNotUnderIt", "/home/ann", "/home/anna/.cache", "/home/anna/.cache"},
                    ShortCase{"Elsewhere", "/home/ann", "/var/cache/snowlane", "/var/cache/snowlane"},
                    ShortCase{"NoHome", nullptr, "/home/ann/.cache", "/home/ann/.cache"},
                    ShortCase{"RootHomeIsNotShortened", "/", "/data/snowlane", "/data/snowlane"},
                    ShortCase{"RelativeHome", "home", "home/x", "home/x"}),
    CaseName{});

} // namespace
} // namespace snow::test
