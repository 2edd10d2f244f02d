// The store, the settings, the rate-us popup and the selection screen of the default scene, drawn headless with the
// desktop backend's drawing code and checked by toggling objects (support/rendered_game.h). The pictures stay
// under the build's test-output folder.

#include <string>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "support/rendered_game.h"

namespace snow::test {
namespace {

/// The title, then the screen of `state` pushed over it and given time to settle.
bool ShowScreen(RenderedGame& g, const char* state) {
    // Lets the title run before the push; with the wait after it, a successful call advances the
    // session by about one second.
    g.Session().RunSeconds(0.5);
    // The state goes in by name, and a failed call is handed back as false so that the caller's
    // ASSERT_TRUE stops the test.
    if (!g.Session().Call("MenuManager", "PushMenu", state, true)) {
        return false;
    }
    g.Session().RunSeconds(0.5);
    return true;
}

// A failed ASSERT_TRUE returns only from this helper, not from the test that called it. The
// failure is still recorded, but the caller goes on to its next checks.
void ClickAndSettle(RenderedGame& g, const std::string& path, double seconds = 0.2) {
    ASSERT_TRUE(g.Session().Click(path));
    g.Session().RunSeconds(seconds);
}

const std::string kStore = "Root/StoreScreen";

// The store locked then unlocked then slid aside.
TEST(RenderedSideScreens, TheStoreLockedUnlockedSlid) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    g.Session().RunSeconds(0.1);
    Prefs::SetInt(pref::kCoins, 2147483647); // the widest balance the purse can hold
    ASSERT_TRUE(ShowScreen(g, "StoreScene"));
    g.Keep("store-locked");
    // A blank or nearly flat picture would have few colours, so this catches a screen that did not
    // draw at all before the parts are checked one by one.
    EXPECT_GT(g.DistinctColours(), 50u);
    for (const std::string part : {"Title", "Balance", "Grid/Boat1/Vehicle", "Grid/Boat2/Vehicle", "Grid/Boat2/lock",
                                   "Grid/Boat3/lock", "ArrowButton", "UnlockAllButton", "RemoveAdsButton",
                                   "BackButton"}) {
        ExpectDrawn(g, kStore + "/" + part);
    }
    for (const std::string part : {"Balance/Amount", "Grid/Boat2/coin/Price", "Grid/Boat3/coin/Price",
                                   "Grid/Boat1/Armour/Bar1", "Grid/Boat3/Armour/Bar2"}) {
        ExpectDrawn(g, kStore + "/" + part, 0.02);
    }
    // The tick must be absent before the tap, otherwise finding it afterwards would prove nothing.
    ExpectHiddenAndNotDrawn(g, kStore + "/Grid/Boat1/Tick");

    ClickAndSettle(g, kStore + "/Grid/Boat1");
    ExpectDrawn(g, kStore + "/Grid/Boat1/Tick");
    ExpectDrawn(g, kStore + "/Grid/Boat1/Highlight", 0.02);

    // Unlocking takes away the price coin together with the lock, so both are checked on the two
    // boats whose locks were drawn earlier.
    ClickAndSettle(g, kStore + "/UnlockAllButton");
    g.Keep("store-unlocked");
    for (const std::string part : {"Grid/Boat2/lock", "Grid/Boat2/coin", "Grid/Boat3/lock", "Grid/Boat3/coin"}) {
        ExpectHiddenAndNotDrawn(g, kStore + "/" + part);
    }
    ExpectDrawn(g, kStore + "/UnlockAllButton/Highlight", 0.02);

    // Waits a full second instead of the usual 0.2, to give the grid time to slide before boats 4
    // to 6 are looked for.
    ClickAndSettle(g, kStore + "/ArrowButton", 1.0);
    g.Keep("store-slid");
    for (const std::string part : {"Grid/Boat4/Vehicle", "Grid/Boat5/Vehicle", "Grid/Boat6/Vehicle",
                                   "Grid/Boat6/Armour/Bar4"}) {
        ExpectDrawn(g, kStore + "/" + part, 0.02);
    }
}

// Goes through both label sets in one session: it starts from the stored 0 of a fresh game, then
// presses each switch once and expects the labels to change places.
TEST(RenderedSideScreens, TheSettingsInBothStates) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    ASSERT_TRUE(ShowScreen(g, "SettingScene"));
    const std::string settings = "Root/SettingsScreen";
    g.Keep("settings-sound-on");
    // These parts belong to both states, so they are checked once, before any press.
    for (const std::string part : {"Title", "SoundButton", "VibrationButton", "BackButton"}) {
        ExpectDrawn(g, settings + "/" + part);
    }
    // Stored 0: the game plays sound and vibrates, and the labels say so.
    for (const std::string label : {"SoundButton/SoundOffText", "VibrationButton/VibrationOffText"}) {
        ExpectDrawn(g, settings + "/" + label + "/Text", 0.02);
        ExpectDrawn(g, settings + "/" + label + "/Icon");
    }
    // Each switch has two label objects, and the one for the other value must be hidden, or both
    // texts would be drawn.
    ExpectHiddenAndNotDrawn(g, settings + "/SoundButton/SoundOnText");
    ExpectHiddenAndNotDrawn(g, settings + "/VibrationButton/VibrationOnText");

    // Each switch is pressed once, taking its stored value from 0 to 1. The pictures are compared
    // after both presses, so one switch undoing the other would show up.
    ClickAndSettle(g, settings + "/SoundButton");
    ClickAndSettle(g, settings + "/VibrationButton");
    g.Keep("settings-sound-off");
    for (const std::string label : {"SoundButton/SoundOnText", "VibrationButton/VibrationOnText"}) {
        ExpectDrawn(g, settings + "/" + label + "/Text", 0.02);
        ExpectDrawn(g, settings + "/" + label + "/Icon");
    }
    ExpectHiddenAndNotDrawn(g, settings + "/SoundButton/SoundOffText");
    ExpectHiddenAndNotDrawn(g, settings + "/VibrationButton/VibrationOffText");
}

// Checks the popup's own parts while the title lies below it. The first and the last star stand
// for the row.
TEST(RenderedSideScreens, TheRateUsPopupOverTheTitle) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    ASSERT_TRUE(ShowScreen(g, "RateUs"));
    g.Keep("rate-us");
    EXPECT_GT(g.DistinctColours(), 50u);
    for (const std::string part : {"Panel", "Title", "Stars/Star1", "Stars/Star5", "RateButton", "BackButton"}) {
        ExpectDrawn(g, "Root/RateUsScreen/" + part);
    }
    ExpectDrawn(g, "Root/RateUsScreen/Line1", 0.02);
}

// The celebration object lives under the particle manager and not under the selection screen, so
// it needs its own check both on opening and on leaving.
TEST(RenderedSideScreens, TheSelectionScreenWithItsCelebration) {
    RenderedGame g;
    ASSERT_TRUE(g.Ready());
    ASSERT_TRUE(ShowScreen(g, "SelectionScene"));
    g.Keep("selection");
    for (const std::string part : {"Root/SelectionScreen/Title", "Root/SelectionScreen/GoAheadButton",
                                   "Root/SelectionScreen/BackButton"}) {
        ExpectDrawn(g, part);
    }
    ExpectDrawn(g, "Managers/ParticleManager/LevelCompleted", 0.02);
    // Closing the screen does not by itself hide an object outside it; the way out has to switch
    // the celebration off, and this checks that in the drawn picture too.
    ClickAndSettle(g, "Root/SelectionScreen/BackButton");
    ExpectHiddenAndNotDrawn(g, "Managers/ParticleManager/LevelCompleted");
}

} // namespace
} // namespace snow::test
