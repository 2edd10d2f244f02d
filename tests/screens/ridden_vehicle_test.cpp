/*
 * Checks that the vehicle number in the preferences decides which sprite the title and the story
 * screen show. The number is written before the screens are opened, and the sprite is then read
 * back by name from the live scene objects.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "screen_session.h"

namespace snow::test {
namespace {

std::string Picture(ScreenSession& s, const std::string& path) {
    SceneObject* o = s.Find(path);
    if (!o || !o->GetComponent<Image>()) {
        // This text matches no expected sprite name, so a missing object or image fails the
        // comparison and prints the path instead of dereferencing null.
        return "(no image at " + path + ")";
    }
    return std::string(s.GetEngine().GetAssets().SpriteName(o->GetComponent<Image>()->sprite));
}

class RiddenVehicleShown : public testing::TestWithParam<int32_t> {};

// The title and the story show the vehicle the store saved, from the very frame they come up in.
TEST_P(RiddenVehicleShown, OnTheTitleAndInTheStory) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    Prefs::SetInt(pref::kBoatNum, GetParam());
    // The stored number counts from 0 and the sprite names from 1: 0 expects "boat1" and 5 expects
    // "boat6".
    const std::string expected = "boat" + std::to_string(GetParam() + 1);
    MenuManager::Instance()->PushMenu(GameState::StoreScene);
    s.Session().RunFrames(1);
    MenuManager::Instance()->PopMenuToState(GameState::StartScene);
    EXPECT_EQ(Picture(s, "Root/TitleScreen/Vehicle"), expected) << "before any frame of the new title copy";
    s.Session().RunFrames(1);
    EXPECT_EQ(Picture(s, "Root/TitleScreen/Vehicle"), expected);
    MenuManager::Instance()->PushMenu(GameState::Cinimatics);
    EXPECT_EQ(Picture(s, "Root/CinematicScreen/car"), expected);
    s.Session().RunSeconds(25.0);
    EXPECT_EQ(Picture(s, "Root/CinematicScreen/car"), expected) << "still, as it drives away";
}

// Range leaves out its end, so the stored numbers are 0 to 5.
INSTANTIATE_TEST_SUITE_P(EveryVehicle, RiddenVehicleShown, testing::Range(0, 6),
                         [](const testing::TestParamInfo<int32_t>& p) { return "Boat" + std::to_string(p.param + 1); });

TEST(RiddenVehicleShown, ANumberWithoutAPictureKeepsTheScenesOwn) {
    ScreenSession s;
    ASSERT_TRUE(s.Start());
    // Outside the 0 to 5 covered above.
    Prefs::SetInt(pref::kBoatNum, 9);
    MenuManager::Instance()->PushMenu(GameState::Cinimatics);
    s.Session().RunFrames(1);
    EXPECT_EQ(Picture(s, "Root/CinematicScreen/car"), "boat1");
}

} // namespace
} // namespace snow::test
