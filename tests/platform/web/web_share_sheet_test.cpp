/*
 * Shares a picture, a link or both through the web share sheet and checks two results: the calls
 * that reach the fake browser, and the notice the player sees. The scene holds a notice component
 * with a hidden toast of three text lines. Each case sets whether the browser can share files,
 * calls Share, runs one frame and then reads the toast back as a single string.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_browser.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/web/web_share_sheet.h"
#include "support/case_name.h"
#include "support/headless_scene.h"

namespace snow::test {
namespace {

// The toast starts inactive, so finding it active later proves that the share brought it up.
constexpr const char* kNoticeScene = R"({"objects": [
    {"name": "Notices", "components": [{"type": "ShareNotice", "toast": "./Toast", "seconds": 3}],
     "children": [{"name": "Toast", "active": false, "children": [
        {"name": "Line1", "components": [{"type": "Text"}]},
        {"name": "Line2", "components": [{"type": "Text"}]},
        {"name": "Line3", "components": [{"type": "Text"}]}]}]}]})";

struct ShareCase : NamedCase {
    bool browserSharesFiles;
    std::vector<std::string> files;
    std::string text;
    std::vector<std::string> calls; ///< what the browser is asked, in order
    std::string notice;             ///< the notice's lines joined by '\n'; empty: no notice comes up
};

class WebShareSheetCases : public testing::TestWithParam<ShareCase> {};

// Asks the browser and says what became of the picture.
TEST_P(WebShareSheetCases, SaysWhatBecameOfIt) {
    const ShareCase& c = GetParam();
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(kNoticeScene));
    FakeBrowser browser;
    browser.sharesFiles = c.browserSharesFiles;
    // The sheet gets the engine as well as the browser; the notice is looked for in the scene of
    // that same engine.
    WebShareSheet sheet(s.GetEngine(), browser);
    ShareRequest request;
    request.files = c.files;
    request.SetSubject("Snowlane").SetText(c.text);
    sheet.Share(request);
    EXPECT_EQ(browser.calls, c.calls);
    // The toast is read only after a frame has run, so the test does not demand that the notice is
    // up the moment Share returns.
    s.Step();
    SceneObject* toast = s.Find("Notices/Toast");
    ASSERT_NE(toast, nullptr);
    if (c.notice.empty()) {
        EXPECT_FALSE(toast->ActiveSelf()) << "the browser's own sheet needs no notice over it";
        // With no notice expected there are no lines to compare, so the case ends here.
        return;
    }
    ASSERT_TRUE(toast->ActiveSelf());
    std::string shown;
    for (const char* line : {"Notices/Toast/Line1", "Notices/Toast/Line2", "Notices/Toast/Line3"}) {
        const std::string& text = s.Get<Text>(line)->Value();
        if (!text.empty()) {
            // Empty lines are skipped and the separator goes only between filled ones, so a
            // picture without a link gives "Screenshot downloaded: shot.png" with no trailing
            // newline.
            shown += (shown.empty() ? "" : "\n") + text;
        }
    }
    EXPECT_EQ(shown, c.notice);
}

// The sheet is used only when there is a file and the browser takes files, and one call then
// carries file, subject and text. Otherwise the file is downloaded first and the text copied
// second, each step dropping out when its part is empty. The last case shows that a browser able
// to share files still gets a plain copy when there is no file.
INSTANTIATE_TEST_SUITE_P(
    , WebShareSheetCases,
    testing::Values(
        ShareCase{{"SheetTakesThePicture"}, true, {"/cache/shot.png"}, "https://example.org/store",
                  {"share /cache/shot.png | Snowlane | https://example.org/store"}, ""},
        ShareCase{{"NoSheetForPictures"}, false, {"/cache/shot.png"}, "https://example.org/store",
                  {"download /cache/shot.png", "copy https://example.org/store"},
                  "Screenshot downloaded: shot.png\nLink copied to the clipboard"},
        ShareCase{{"PictureOnly"}, false, {"/cache/shot.png"}, "", {"download /cache/shot.png"},
                  "Screenshot downloaded: shot.png"},
        ShareCase{{"LinkOnlyWithAPictureSheet"}, true, {}, "https://example.org/store",
                  {"copy https://example.org/store"}, "Link copied to the clipboard"}),
    CaseName());

TEST(WebShareSheet, KnowsOfNoInstalledApp) {
    HeadlessScene s;
    FakeBrowser browser;
    WebShareSheet sheet(s.GetEngine(), browser);
    EXPECT_FALSE(sheet.IsAppInstalled("com.example.messenger"));
}

} // namespace
} // namespace snow::test
