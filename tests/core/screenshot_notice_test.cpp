#include <string>

#include <gtest/gtest.h>

#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "screens/screen_session.h"

namespace snow::test {
namespace {

// Releasing space says which file was written once the frame is taken.
TEST(GameScreenshot, SpaceSaysWhichFileWasWritten) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    InputState& input = s.GetEngine().GetInput();
    input.PressKey(Key::Space);
    s.Session().Frame();
    input.ReleaseKey(Key::Space);
    s.Session().Frame();
    EXPECT_EQ(s.GetEngine().GetRecordingDevice()->captures, 1);
    EXPECT_FALSE(s.IsShown("Notices/Toast")) << "the notice must not be in the picture it announces";
    s.Session().Frame();
    ASSERT_TRUE(s.IsShown("Notices/Toast"));
    EXPECT_EQ(s.Find("Notices/Toast/Line1")->GetComponent<Text>()->Value(), "Screenshot saved: SomeLevel6.PNG");
    s.Session().RunSeconds(3.5);
    EXPECT_FALSE(s.IsShown("Notices/Toast")) << "a short notice";
}

/// The rectangle an object covers on the virtual screen.
struct Box {
    float left, right, bottom, top;
    [[nodiscard]] bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

Box BoxOf(const SceneObject& o) {
    const Vec3 p = o.Position();
    const Vec3 s = o.WorldScale();
    const float w = o.Size().x * s.x / 2;
    const float h = o.Size().y * s.y / 2;
    return {p.x - w, p.x + w, p.y - h, p.y + h};
}

// During a run the notice stands under the banner clear of the play.
TEST(GameScreenshot, InARunTheNoticeStandsClearOfPlay) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    MenuManager::Instance()->PushMenu(GameState::MainMenuScene);
    s.Session().RunSeconds(3.0);
    InputState& input = s.GetEngine().GetInput();
    input.PressKey(Key::Space);
    s.Session().Frame();
    input.ReleaseKey(Key::Space);
    s.Session().RunFrames(2);
    ASSERT_TRUE(s.IsShown("Notices/CompactToast"));
    EXPECT_FALSE(s.IsShown("Notices/Toast"));
    EXPECT_EQ(s.Find("Notices/CompactToast/Line1")->GetComponent<Text>()->Value(), "Screenshot saved: SomeLevel6.PNG");
    const Box notice = BoxOf(*s.Find("Notices/CompactToast"));
    const Box banner = BoxOf(*s.Find("HouseAds/Banner"));
    EXPECT_LE(notice.top, banner.bottom) << "under the banner strip";
    for (const char* clear : {"Root/RunScreen/HUD/PauseButton", "Root/RunScreen/HUD/LaneLeft",
                              "Root/RunScreen/HUD/LaneRight", "Root/RunScreen/HUD/Distance"}) {
        EXPECT_FALSE(notice.Overlaps(BoxOf(*s.Find(clear)))) << clear;
    }
    // The lanes: the vehicle and the hurdles run below the distance plate.
    EXPECT_GT(notice.bottom, BoxOf(*s.Find("Root/RunScreen/HUD/Distance")).top);

    // Back on the title, the notice takes its usual place.
    MenuManager::Instance()->PopMenuToState(GameState::StartScene);
    s.Session().RunSeconds(3.5);
    input.PressKey(Key::Space);
    s.Session().Frame();
    input.ReleaseKey(Key::Space);
    s.Session().RunFrames(2);
    EXPECT_TRUE(s.IsShown("Notices/Toast"));
    EXPECT_FALSE(s.IsShown("Notices/CompactToast"));
}

} // namespace
} // namespace snow::test
