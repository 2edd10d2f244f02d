/*
 * Checks how command line words become options, what the help text mentions, and where the cache
 * folder lies. ParseOptions returns the options together with an error string that is empty on
 * success, so the tests look at the error before they trust the values. The error cases compare
 * the whole message, and the cache cases set two environment variables before asking for the
 * folder.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options.h"
#include "support/case_name.h"
#include "support/env_guard.h"

namespace snow::test {
namespace {

TEST(Options, ReadsEveryOption) {
    // One call carries switches and options with values side by side, so an option that took one
    // word too many or too few would upset those after it.
    ParseResult r = ParseOptions({"--headless", "--render",   "--frames",   "120",       "--seconds",    "2.5",
                                  "--seed",     "42",         "--data-dir", "data",      "--assets",     "assets",
                                  "--scene",    "scene.json", "--script",   "run.txt",   "--trace",      "out.jsonl",
                                  "--autoplay", "--renderer", "software",   "--verbose", "--fps-report", "--no-vsync",
                                  "--window",   "360x640",    "--run-frames", "600", "--offline", "--no-ad-fill"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.render);
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.verbose);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.frames, 120);
    // 2.5 has an exact binary form, so plain equality is enough here.
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.assetsDir, "assets");
    EXPECT_EQ(o.scene, "scene.json");
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_EQ(o.trace, "out.jsonl");
    EXPECT_EQ(o.renderer, "software");
    EXPECT_TRUE(o.fpsReport);
    // vsync is the switch that works backwards: it is on by default, as the next test shows, and
    // --no-vsync clears it.
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.windowWidth, 360);
    EXPECT_EQ(o.windowHeight, 640);
    EXPECT_EQ(o.runFrames, 600);
    EXPECT_TRUE(o.offline);
    EXPECT_TRUE(o.noAdFill);
}

// Frames, seconds and seed are optionals, so "not given" stays distinct from a given 0.
TEST(Options, NothingGivenMeansNoLimitsAndNoSeed) {
    ParseResult r = ParseOptions({});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.options.frames.has_value());
    EXPECT_FALSE(r.options.seconds.has_value());
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_TRUE(r.options.vsync);
    EXPECT_TRUE(ParseOptions({"-h"}).options.help);
    EXPECT_TRUE(ParseOptions({"--help"}).options.help);
    EXPECT_TRUE(ParseOptions({"--version"}).options.version);
}

TEST(Options, HelpListsTheOptionsTheScriptAndTheExitCodes) {
    const std::string help = UsageText();
    // The parts that begin with T are script lines, so the help has to describe the script's
    // commands as well as the options.
    for (const char* part : {"--headless", "--seed N", "--data-dir DIR", "--no-vsync", "--version", "T key down",
                             "T shot FILE", "Exit codes: 0 done"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

struct OptionErrorCase : NamedCase {
    std::vector<std::string> args;
    const char* error;
};

class OptionErrors : public testing::TestWithParam<OptionErrorCase> {};

// Each of these makes the executable print the message and exit with code 2.
TEST_P(OptionErrors, NameTheValue) {
    // Equality, not a search: rewording a message in the parser means changing its case here too.
    EXPECT_EQ(ParseOptions(GetParam().args).error, GetParam().error);
}

// A word that starts with a dash still counts as the value of the option before it: "--frames -1"
// is reported as a bad number, not as a missing value. Numbers are read whole, so 12x is refused
// rather than taken as 12, and nan and inf are refused although common number readers accept them.
// A window needs both sides and nothing after them: 720, 100x100 and 720x1280px all get the same
// message with its range.
INSTANTIATE_TEST_SUITE_P(
    , OptionErrors,
    testing::Values(
        OptionErrorCase{"UnknownArgument", {"--headless", "--fast"}, "unknown argument '--fast' (see --help)"},
        OptionErrorCase{"StrayWord", {"play"}, "unknown argument 'play' (see --help)"},
        OptionErrorCase{"MissingValue", {"--seed"}, "option --seed needs a value"},
        OptionErrorCase{"MissingPath", {"--data-dir"}, "option --data-dir needs a value"},
        OptionErrorCase{"NegativeFrames", {"--frames", "-1"}, "--frames takes a whole number of frames, not '-1'"},
        OptionErrorCase{"FractionalFrames", {"--frames", "1.5"}, "--frames takes a whole number of frames, not '1.5'"},
        OptionErrorCase{"WordForSeconds", {"--seconds", "ten"}, "--seconds takes a number of seconds, not 'ten'"},
        OptionErrorCase{"NegativeSeconds", {"--seconds", "-2"}, "--seconds takes a number of seconds, not '-2'"},
        OptionErrorCase{"EmptySeconds", {"--seconds", ""}, "--seconds takes a number of seconds, not ''"},
        OptionErrorCase{"NanSeconds", {"--seconds", "nan"}, "--seconds takes a number of seconds, not 'nan'"},
        OptionErrorCase{"EndlessSeconds", {"--seconds", "inf"}, "--seconds takes a number of seconds, not 'inf'"},
        OptionErrorCase{"NegativeSeed", {"--seed", "-3"}, "--seed takes a whole number, not '-3'"},
        OptionErrorCase{"SeedWithSuffix", {"--seed", "12x"}, "--seed takes a whole number, not '12x'"},
        OptionErrorCase{"UnknownRenderer", {"--renderer", "vulkan"}, "--renderer takes gpu or software, not 'vulkan'"},
        OptionErrorCase{"WindowWithoutHeight", {"--window", "720"},
                        "--window takes WIDTHxHEIGHT, from 180x320 to 8192x8192, not '720'"},
        OptionErrorCase{"WindowTooSmall", {"--window", "100x100"},
                        "--window takes WIDTHxHEIGHT, from 180x320 to 8192x8192, not '100x100'"},
        OptionErrorCase{"WindowTrailingText", {"--window", "720x1280px"},
                        "--window takes WIDTHxHEIGHT, from 180x320 to 8192x8192, not '720x1280px'"},
        OptionErrorCase{"NoRunFrames", {"--run-frames", "0"}, "--run-frames takes a whole number above 0, not '0'"}),
    CaseName{});

// A null pointer stands for a variable that is not set, which is a different case from one set to
// an empty string.
struct CacheDirCase {
    const char* name;
    const char* xdg;  ///< XDG_CACHE_HOME, or none
    const char* home; ///< HOME, or none
    const char* want;
};

class CacheFolder : public testing::TestWithParam<CacheDirCase> {};

TEST_P(CacheFolder, FollowsTheBaseDirectoryRules) {
    const CacheDirCase& c = GetParam();
    // The guards need names: an unnamed temporary would be destroyed at the end of its own
    // statement, before DefaultCacheDir runs.
    const EnvGuard xdg("XDG_CACHE_HOME", c.xdg);
    const EnvGuard home("HOME", c.home);
    EXPECT_EQ(DefaultCacheDir(), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Env, CacheFolder,
    testing::Values(CacheDirCase{"Xdg", "/var/cache/ann", "/home/ann", "/var/cache/ann/snowlane"},
                    CacheDirCase{"RelativeXdgIsIgnored", "cache", "/home/ann", "/home/ann/.cache/snowlane"},
                    CacheDirCase{"EmptyXdg", "", "/home/ann", "/home/ann/.cache/snowlane"},
                    CacheDirCase{"NoXdg", nullptr, "/home/ann", "/home/ann/.cache/snowlane"},
                    CacheDirCase{"NoHomeNoCache", nullptr, nullptr, ""},
                    CacheDirCase{"RelativeHomeNoCache", "cache", "home/ann", ""}),
    CaseName{});

} // namespace
} // namespace snow::test
