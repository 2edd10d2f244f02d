#include <string>

#include <gtest/gtest.h>

namespace snow::test {
namespace {

// ctest pads every line of its listing to the longest test name, so one long name widens every line: a name of N
// characters makes lines of N + 44 columns. The limit is the longest name the suite has today; 56 keeps every line
// within 100 columns.
constexpr size_t kLongestName = 66;

TEST(TestNames, KeepCtestLinesShort) {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            // What ctest lists: the instantiation prefix and the suite, the test and the table case's label.
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            EXPECT_LE(name.size(), kLongestName) << name;
        }
    }
}

} // namespace
} // namespace snow::test
