/*
 * Checks the man page from two sides: the page the build wrote is compared with the program's own
 * help text, and the functions that produce it are run on small inputs with the exact roff
 * expected. For the first, option names are picked out of the help and looked up, escaped, in the
 * page's OPTIONS section alone.
 */
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "man_page.h"
#include "options.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

// A file that cannot be opened gives an empty string, not an error, so the caller has to test for
// empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The names of the options as the help text shows them, read from the text itself (not from the option list the
/// man page is written from), so a page that leaves out a group or an option is caught.
std::set<std::string> OptionsInHelp(const std::string& help) {
    std::set<std::string> names;
    std::istringstream lines(help);
    // The class holds no blank, so the field ends at the first one: "  -h,--help  text" gives
    // "-h,--help", which the second pattern splits into -h and --help.
    const std::regex optionLine(R"(^  (-[-A-Za-z0-9,]+))");
    const std::regex name(R"(-{1,2}[A-Za-z0-9][-A-Za-z0-9]*)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, optionLine)) {
            continue;
        }
        // The regex iterator points into this string, so it must be a named copy that lives as
        // long as the loop.
        const std::string field = m[1];
        for (auto it = std::sregex_iterator(field.begin(), field.end(), name); it != std::sregex_iterator(); ++it) {
            names.insert(it->str());
        }
    }
    return names;
}

std::string OptionsSection(const std::string& page) {
    // Subheadings (.SS) stay inside the section. If no .SH follows, `to` is npos and the count
    // exceeds what is left, so substr runs to the end of the page.
    const size_t from = page.find(".SH OPTIONS\n");
    const size_t to = page.find("\n.SH ", from + 1);
    return from == std::string::npos ? std::string() : page.substr(from, to - from);
}

TEST(ManPage, ListsEveryOptionOfTheHelp) {
    const std::string page = ReadFile(SNOWLANE_MAN_PAGE);
    ASSERT_FALSE(page.empty()) << "the build writes " << SNOWLANE_MAN_PAGE;
    const std::string options = OptionsSection(page);
    ASSERT_FALSE(options.empty()) << page;
    const std::set<std::string> names = OptionsInHelp(UsageText());
    // The help lists this many at least; fewer means the help's layout changed and the reading above needs a look.
    ASSERT_GE(names.size(), 20u) << UsageText();
    for (const std::string& name : names) {
        // The closing \fR keeps a name from matching as the mere beginning of a longer option.
        EXPECT_NE(options.find("\\fB" + RoffText(name) + "\\fR"), std::string::npos)
            << name << " is in --help but not in the man page's options";
    }
    EXPECT_NE(options.find(".SS Window only\n"), std::string::npos) << "the help's second heading";
    EXPECT_EQ(page.find('@'), std::string::npos) << "a template marker was left: " << page;
}

struct RoffCase {
    const char* name;
    const char* text;
    const char* roff;
};

using snow::test::PrintTo;

class RoffTextCases : public testing::TestWithParam<RoffCase> {};

TEST_P(RoffTextCases, PrintAsWritten) {
    EXPECT_EQ(RoffText(GetParam().text), GetParam().roff);
}

// A dot or an apostrophe is special to roff only at the start of a line, so it gets \& there and
// stays bare in "~/.local".
INSTANTIATE_TEST_SUITE_P(
    , RoffTextCases,
    testing::Values(RoffCase{"Hyphens", "--data-dir", "\\-\\-data\\-dir"},
                    RoffCase{"Backslash", "a\\b", "a\\eb"},
                    RoffCase{"LeadingDot", ".local is hidden", "\\&.local is hidden"},
                    RoffCase{"DotAfterNewline", "x\n.y\n'z", "x\n\\&.y\n\\&'z"},
                    RoffCase{"InnerDot", "~/.local", "~/.local"}),
    CaseName{});

// Options gets no .SS line, while Window only gets one for its two entries. A full stop is added
// where the text lacks one, and "present at once." keeps its single one.
TEST(ManPage, PutsLaterGroupsUnderTheirHeadingOnce) {
    const std::vector<OptionHelp> options = {
        {{"-h", "--help"}, "", "show this text", "Options"},
        {{"--seed"}, "N", "seed the generator", "Options"},
        {{"--window"}, "WxH", "open the window at that size", "Window only"},
        {{"--no-vsync"}, "", "present at once.", "Window only"},
    };
    EXPECT_EQ(RoffOptions(options), ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nshow this text.\n"
                                    ".TP\n\\fB\\-\\-seed\\fR \\fIN\\fR\nseed the generator.\n"
                                    ".SS Window only\n"
                                    ".TP\n\\fB\\-\\-window\\fR \\fIWxH\\fR\nopen the window at that size.\n"
                                    ".TP\n\\fB\\-\\-no\\-vsync\\fR\npresent at once.\n");
}

TEST(ManPage, IsWrittenOnlyFromATemplateWithItsOptionsLine) {
    const std::vector<OptionHelp> options = {{{"--seed"}, "N", "seed", "Options"}};
    // @VERSION@ is replaced in the middle of a line, but @OPTIONS@ has to be a line of its own,
    // and without such a line there is no page at all.
    const auto page = FillManPage(".TH X 6 \"\" \"x @VERSION@\"\n.SH OPTIONS\n@OPTIONS@\n.SH FILES\n", options, "1.2");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(*page, ".TH X 6 \"\" \"x 1.2\"\n.SH OPTIONS\n.TP\n\\fB\\-\\-seed\\fR \\fIN\\fR\nseed.\n.SH FILES\n");
    EXPECT_FALSE(FillManPage(".SH OPTIONS\n.SH FILES\n", options, "1.2").has_value()) << "no options line";
    EXPECT_FALSE(FillManPage("text @OPTIONS@\n", options, "1.2").has_value()) << "the marker must be a line";
}

} // namespace
} // namespace snow::test
