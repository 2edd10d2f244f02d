/*
 * Runs the web device and the page services against a fake browser that logs what it is asked as
 * text lines, so the expected calls can be compared as a plain list. Each test loads an empty
 * scene first, because the device needs a live engine and a renderer. The device is built over the
 * scene's engine, directory and renderer plus the fake, and it also keeps its own trace of what
 * was requested. The page services are tested by their lifetime: what they install in the engine
 * has to go when their scope ends.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_browser.h"
#include "platform/sdl/offscreen_scene.h"
#include "platform/storage/preference_store.h"
#include "platform/web/page_services.h"
#include "platform/web/web_device.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

constexpr const char* kScene = R"({"objects": []})";

TEST(WebDevice, OpensLinksInANewTabAndCopiesThroughTheBrowserTracingBoth) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    FakeBrowser browser;
    WebDevice device(s.GetEngine(), s.Dir(), s.Pictures().Renderer(), browser);
    device.OpenUrl("https://example.org/store");
    device.SetClipboardText("https://example.org/store?ref=share");
    // The whole list is compared, so an extra call or a swapped order fails as well as a missing
    // one.
    EXPECT_EQ(browser.calls, (std::vector<std::string>{"tab https://example.org/store",
                                                       "copy https://example.org/store?ref=share"}));
    EXPECT_EQ(device.lastUrl, "https://example.org/store");
    EXPECT_EQ(device.clipboard, "https://example.org/store?ref=share");
    EXPECT_EQ(device.RunningPlatform(), "web");
}

TEST(WebDevice, QuittingIsTracedButLeavesThePageRunning) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    FakeBrowser browser;
    WebDevice device(s.GetEngine(), s.Dir(), s.Pictures().Renderer(), browser);
    device.Quit();
    EXPECT_TRUE(device.QuitRequested());
    // Two flags are involved: the device records the request, while the engine's own flag, read
    // here, has to stay false.
    EXPECT_FALSE(s.GetEngine().QuitRequested()) << "a page cannot close itself: the game must go on";
}

struct ReachCase : NamedCase {
    bool browserOnline;
    bool playingOnline;
    // Expected first answer, true only when both flags above are true.
    bool reachable;
};

class WebDeviceReachability : public testing::TestWithParam<ReachCase> {};

// Follows the browsers online state unless playing offline.
TEST_P(WebDeviceReachability, FollowsTheBrowser) {
    const ReachCase& c = GetParam();
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    FakeBrowser browser;
    browser.online = c.browserOnline;
    WebDevice device(s.GetEngine(), s.Dir(), s.Pictures().Renderer(), browser);
    device.networkReachable = c.playingOnline;
    EXPECT_EQ(device.IsNetworkReachable(), c.reachable);
    // Flipping the browser after the first query catches a cached answer. For BrowserOffline
    // (false, true) the first answer is false and the second is true && !false = true; for
    // PlayingOffline (true, false) both are false.
    browser.online = !c.browserOnline;
    EXPECT_EQ(device.IsNetworkReachable(), c.playingOnline && !c.browserOnline) << "asked afresh every time";
}

INSTANTIATE_TEST_SUITE_P(
    , WebDeviceReachability,
                         testing::Values(ReachCase{{"Online"}, true, true, true},
                                         ReachCase{{"BrowserOffline"}, false, true, false},
                                         ReachCase{{"PlayingOffline"}, true, false, false},
                                         ReachCase{{"Neither"}, false, false, false}), CaseName());

// Stand in for the desktops while they live and leave the engines own after.
TEST(PageServices, StandInForTheDesktopsWhileTheyLive) {
    OffscreenScene s;
    ASSERT_TRUE(s.MustLoad(kScene));
    Engine& engine = s.GetEngine();
    FakeBrowser browser;
    // Both stores below open this same directory, so the two saves differ only in whether the page
    // services are alive.
    const std::string dir = s.Dir() + "/saves";
    {
        // The inner braces matter: the page services have to be destroyed before the second save,
        // while the engine and the browser live on.
        PageServices page(engine, browser);
        engine.GetShareSheet().Share(ShareRequest().SetText("https://example.org/store"));
        EXPECT_EQ(browser.calls, std::vector<std::string>{"copy https://example.org/store"});
        PreferenceStore prefs;
        ASSERT_TRUE(prefs.Open(dir));
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(browser.persisted, 1) << "saves go through to the browser's storage";
    }
    // Compares addresses, not contents: the engine has to hand out its own recording sheet object
    // again.
    EXPECT_EQ(&engine.GetShareSheet(), &engine.GetRecordingShareSheet());
    PreferenceStore prefs;
    ASSERT_TRUE(prefs.Open(dir));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(browser.persisted, 1) << "the page's saver is gone with them";
}

} // namespace
} // namespace snow::test
