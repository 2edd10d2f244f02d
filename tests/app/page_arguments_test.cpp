/*
 * Checks how the query part of the page's address becomes command line words. PageArguments keeps
 * the entries it knows, in the order given, and drops the rest without an error; its result then
 * goes through ParseOptions, so the two must agree on names and values.
 */
#include "page_arguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

struct QueryCase : NamedCase {
    const char* query;
    std::vector<std::string> args;
};

class PageArgumentsFromTheAddress : public testing::TestWithParam<QueryCase> {};

// A link can make the page's game play by itself or report its frames, never read or write files of its choosing.
TEST_P(PageArgumentsFromTheAddress, TakeOnlyPlay) {
    const std::vector<std::string> args = PageArguments(GetParam().query);
    EXPECT_EQ(args, GetParam().args);
    EXPECT_EQ(ParseOptions(args).error, "") << "whatever is taken parses";
}

// The value is checked as well as the name: "seed=--data-dir" is dropped, so a value cannot slip
// in as another option. A switch given a value (autoplay=1) and a seed without one are dropped
// too, and the empty pieces in "&&autoplay&" are skipped.
INSTANTIATE_TEST_SUITE_P(
    , PageArgumentsFromTheAddress,
    testing::Values(QueryCase{"Empty", "", {}}, QueryCase{"Bot", "autoplay", {"--autoplay"}},
                    QueryCase{"BotAndSeed", "autoplay&seed=5", {"--autoplay", "--seed", "5"}},
                    QueryCase{"Reports",
                              "fps-report&frames=2000&run-frames=60",
                              {"--fps-report", "--frames", "2000", "--run-frames", "60"}},
                    QueryCase{"Switches", "offline&no-ad-fill&verbose", {"--offline", "--no-ad-fill", "--verbose"}},
                    QueryCase{"FilesAndFoldersNever", "data-dir=/tmp&script=x.txt&trace=t&assets=a&record=r", {}},
                    QueryCase{"ValueThatIsAnOption", "seed=--data-dir&frames=-1", {}},
                    QueryCase{"FlagGivenAValue", "autoplay=1", {}}, QueryCase{"SeedWithoutValue", "seed", {}},
                    QueryCase{"StrayAmpersands", "&&autoplay&", {"--autoplay"}},
                    QueryCase{"Unknown", "god-mode&coins=99999", {}}),
    CaseName{});

} // namespace
} // namespace snow::test
