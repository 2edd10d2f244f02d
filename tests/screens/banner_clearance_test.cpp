#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/menu_manager.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/view.h"
#include "run/ship_collision.h"
#include "screens/screen_session.h"
#include "support/case_name.h"
#include "visual/sprite_button.h"
#include "visual/ui_drag_object.h"

namespace snow::test {
namespace {

using G = GameState;

/// A player's tap on the object's centre, then the frames in which what it opens comes up.
void TapAndWait(ScreenSession& s, const std::string& path) {
    ASSERT_TRUE(s.Session().Click(path)) << path;
    s.Session().RunSeconds(0.5);
}

void PushAndWait(ScreenSession& s, G state) {
    MenuManager::Instance()->PushMenu(state);
    s.Session().RunSeconds(0.5);
}

/// Where the object is drawn, in virtual screen units: its size times its world scale around its place on screen,
/// as the camera sees it now (a close-up magnifies what it switches to world space).
Rect ScreenRect(Engine& engine, const SceneObject& o) {
    const FrameViews views = FrameViews::Through(engine.MainCamera());
    const ViewTransform& view = views.Of(SpaceOf(o, DrawSpace::ScreenCanvas));
    const Vec3 p = o.Position();
    const Vec2 centre = view.ToScreen({p.x, p.y});
    const Vec3 scale = o.WorldScale();
    return {centre.x, centre.y, o.Size().x * scale.x * view.scale, o.Size().y * scale.y * view.scale};
}

bool Within(const SceneObject& o, const SceneObject& scope) {
    for (const SceneObject* up = &o; up; up = up->Parent()) {
        if (up == &scope) {
            return true;
        }
    }
    return false;
}

/// What a tap on it does something with: a button, or a collider that a sprite button or a drag handle listens to.
bool IsTapTarget(const SceneObject& o) {
    if (o.GetComponent<Button>()) {
        return true;
    }
    const BoxTrigger* box = o.GetComponent<BoxTrigger>();
    return box && box->IsEnabled() && (o.GetComponent<SpriteButton>() || o.GetComponent<UIDragObject>());
}

bool IsDrawn(const SceneObject& o) {
    const Graphic* g = o.GetComponent<Graphic>();
    return g && g->IsEnabled() && o.Size().x > 0.0f && o.Size().y > 0.0f;
}

/// Words a player is meant to read: a counter, a caption, a line of the story.
bool IsWriting(const SceneObject& o) {
    const Text* t = o.GetComponent<Text>();
    return t && t->IsEnabled() && !t->text.empty();
}

std::string Describe(const std::vector<std::string>& paths) {
    std::ostringstream out;
    for (const std::string& p : paths) {
        out << "\n  " << p;
    }
    return out.str();
}

struct BannerCase : NamedCase {
    /// Brings the screen (or its panel) up from the title.
    void (*open)(ScreenSession&);
    /// Whose tap targets must lie clear of the strip and take a tap on their centres.
    const char* scope;
    /// Whose every drawn part (a HUD's readouts) must lie clear of the strip too, besides every text of the scope;
    /// none for a screen whose top holds only scenery.
    const char* readouts;
    /// A tap area that stands behind its own panel on purpose (a tap off the panel), so its centre is covered.
    const char* behindPanel = nullptr;
};

void Title(ScreenSession&) {}
void QuitQuestion(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/QuitButton");
}
void Credits(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/CreditsButton");
}
void AdFreeOffer(ScreenSession& s) {
    // The offer comes up by itself now and then on the title; here at once.
    s.Find("Root/TitleScreen/AdfreePopUp")->SetActive(true);
    s.Session().RunSeconds(0.2);
}
void Leaderboard(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/LeaderboardButton");
}
void Story(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/PlayButton");
}
void Run(ScreenSession& s) {
    PushAndWait(s, G::MainMenuScene);
}
void Paused(ScreenSession& s) {
    Run(s);
    TapAndWait(s, "Root/RunScreen/HUD/PauseButton");
}
void GameOver(ScreenSession& s) {
    Run(s);
    s.GetEngine().GetScene().FindFirst<ShipCollision>()->Dead();
    s.Session().RunSeconds(2.0); // the wreck, then the panel with an advertisement over it
    // As a player would: close the advertisement once it can be closed.
    if (s.Find("HouseAds/Interstitial")->ActiveSelf()) {
        s.Session().RunSeconds(3.0);
        TapAndWait(s, "HouseAds/Interstitial/CloseButton");
    }
    s.Session().RunSeconds(1.0); // the panel's tap guard
}
void Store(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/StoreButton");
}
void Settings(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/SettingsButton");
}
void Selection(ScreenSession& s) {
    PushAndWait(s, G::SelectionScene);
}
void GamePlay(ScreenSession& s) {
    PushAndWait(s, G::GamePlayScene);
}
void RateUs(ScreenSession& s) {
    TapAndWait(s, "Root/TitleScreen/RateUsButton");
}
void ExitPanel(ScreenSession& s) {
    PushAndWait(s, G::ExitPanel);
}

class BannerOverAScreen : public testing::TestWithParam<BannerCase> {};

// Every screen and panel the banner can stand over: nothing a player taps lies under the strip, where the banner
// hides it (and a network's banner takes the tap), a tap on every button's centre reaches it, and no text or HUD
// readout is hidden either.
TEST_P(BannerOverAScreen, LeavesControlsBelow) {
    ScreenSession s(1, /*online=*/true); // every house ad fills: the banner stands over the screens
    ASSERT_TRUE(s.Start());
    s.Session().RunSeconds(1.0); // the banner has loaded
    GetParam().open(s);
    Engine& engine = s.GetEngine();
    const SceneObject* banner = s.Find("HouseAds/Banner");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->ActiveInHierarchy()) << "the banner should be up";
    // Half a unit less on every side: a control that only touches the strip's edge (up to rounding) is clear of it.
    Rect strip = ScreenRect(engine, *banner);
    strip.w -= 1.0f;
    strip.h -= 1.0f;
    ASSERT_GT(strip.cy, 0.0f) << "the banner stands at the top";
    const SceneObject* scope = s.Find(GetParam().scope);
    ASSERT_NE(scope, nullptr) << GetParam().scope;
    ASSERT_TRUE(scope->ActiveInHierarchy()) << GetParam().scope << " should be on show";
    const SceneObject* readouts = GetParam().readouts ? s.Find(GetParam().readouts) : nullptr;
    if (GetParam().readouts) {
        ASSERT_NE(readouts, nullptr) << GetParam().readouts;
    }

    std::vector<std::string> targets;
    std::vector<std::string> underStrip;
    std::vector<std::string> unreachable;
    std::vector<std::string> hiddenReadouts;
    engine.GetScene().ForEach([&](SceneObject* o) {
        if (!o->ActiveInHierarchy()) {
            return;
        }
        const bool overlaps = ScreenRect(engine, *o).Overlaps(strip);
        const bool readout =
            (readouts && Within(*o, *readouts) && IsDrawn(*o)) || (Within(*o, *scope) && IsWriting(*o));
        if (readout && overlaps) {
            hiddenReadouts.push_back(o->Path());
        }
        if (!Within(*o, *scope) || !IsTapTarget(*o)) {
            return;
        }
        targets.push_back(o->Path());
        if (overlaps) {
            underStrip.push_back(o->Path());
        }
        const Button* b = o->GetComponent<Button>();
        const bool covered = GetParam().behindPanel && o->Path() == GetParam().behindPanel;
        if (b && b->IsClickable() && !covered && engine.GetUi().ButtonAt(engine.GetUi().ScreenPointOf(*o)) != b) {
            unreachable.push_back(o->Path());
        }
    });
    ASSERT_FALSE(targets.empty()) << "nothing to tap under " << GetParam().scope;
    EXPECT_TRUE(underStrip.empty()) << "under the banner:" << Describe(underStrip);
    EXPECT_TRUE(unreachable.empty()) << "a tap on the centre does not reach:" << Describe(unreachable);
    EXPECT_TRUE(hiddenReadouts.empty()) << "readouts under the banner:" << Describe(hiddenReadouts);
}

INSTANTIATE_TEST_SUITE_P(
    , BannerOverAScreen,
    testing::Values(
        BannerCase{{"Title"}, Title, "Root/TitleScreen", nullptr},
        BannerCase{{"TitleQuitQuestion"}, QuitQuestion, "Root/TitleScreen/quitPopUp", nullptr},
        BannerCase{{"TitleCredits"}, Credits, "Root/TitleScreen/credit", nullptr},
        BannerCase{{"TitleAdFreeOffer"}, AdFreeOffer, "Root/TitleScreen/AdfreePopUp", nullptr},
        BannerCase{{"TitleLeaderboard"}, Leaderboard, "Root/TitleScreen/LeaderboardPanel", nullptr},
        BannerCase{{"Story"}, Story, "Root/CinematicScreen", nullptr},
        BannerCase{{"RunHud"}, Run, "Root/RunScreen/HUD", "Root/RunScreen/HUD"},
        BannerCase{{"RunPaused"}, Paused, "Root/RunScreen/PauseMenu", nullptr},
        BannerCase{
            {"RunGameOver"}, GameOver, "Root/RunScreen/GameOverPopUp", nullptr, "Root/RunScreen/GameOverPopUp/Tap"},
        BannerCase{{"Store"}, Store, "Root/StoreScreen", nullptr},
        BannerCase{{"Settings"}, Settings, "Root/SettingsScreen", nullptr},
        BannerCase{{"Selection"}, Selection, "Root/SelectionScreen", nullptr},
        BannerCase{{"GamePlay"}, GamePlay, "Root/GamePlayScreen", nullptr},
        BannerCase{{"RateUs"}, RateUs, "Root/RateUsScreen", nullptr},
        BannerCase{{"ExitPanel"}, ExitPanel, "Root/ExitPanel", nullptr}),
    CaseName{});

} // namespace
} // namespace snow::test
