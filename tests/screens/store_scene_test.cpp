/*
 * Drives the store screen in a running game: buying and choosing boats, the balance, unlock-all,
 * remove-ads, the arrow and leaving. Open starts the game, writes the given preferences and only
 * then pushes the store, so values the screen reads while opening must be passed there. After that
 * a test presses a handler directly or clicks a button, and compares preferences, highlight marks,
 * ticks, cards and trace lines. A boat's index in kBoats ties these together: it is also the
 * stored boat number and its place among the marks and ticks.
 */
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/preference_keys.h"
#include "platform/engine/engine.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "screen_session.h"
#include "screens/store_scene.h"
#include "support/case_name.h"
#include "support/test_dir.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

using snow::test::PrintTo; // the cases print by their names

using G = GameState;
const std::string kStore = "Root/StoreScreen";

struct Boat {
    // A member pointer, so that one test body can press any boat's handler on whichever store copy
    // is live.
    void (StoreScene::*press)();
    std::string_view lockKey; ///< empty for boat one
    std::string item;         ///< the card under the grid
};

// The order is part of the checks: the index is compared with kBoatNum, so Boat2 must sit at 1 and
// Boat6 at 5.
const std::array<Boat, 6> kBoats{{
    {&StoreScene::OnBoatOneClick, {}, "Boat1"},
    {&StoreScene::OnBoatTwoClick, pref::kBoatTwoLock, "Boat2"},
    {&StoreScene::OnBoatThreeClick, pref::kBoatThreeLock, "Boat3"},
    {&StoreScene::OnBoatFourClick, pref::kBoatFourLock, "Boat4"},
    {&StoreScene::OnBoatFiveClick, pref::kBoatFiveLock, "Boat5"},
    {&StoreScene::OnBoatSixClick, pref::kBoatSixLock, "Boat6"},
}};

/// The title, then the store over it with its first frame run; `prefs` are written before the store opens.
class StoreSession : public ScreenSession {
public:
    // False when the game does not start or the store is not in the scene after its first frame.
    // Tests assert on it, because they then use Store() without a null check.
    [[nodiscard]] bool Open(const std::vector<std::pair<std::string_view, int32_t>>& prefs = {}) {
        if (!Start()) {
            return false;
        }
        for (const auto& [key, value] : prefs) {
            Prefs::SetInt(key, value);
        }
        MenuManager::Instance()->PushMenu(G::StoreScene);
        Session().RunFrames(1);
        return Store() != nullptr;
    }
    // Looked up on every call, as each opening of the store makes a new copy; null while there is
    // none.
    StoreScene* Store() {
        SceneObject* o = Find(kStore);
        return o ? o->GetComponent<StoreScene>() : nullptr;
    }
    [[nodiscard]] bool ItemShows(size_t boat, const std::string& child) {
        return IsShown(kStore + "/Grid/" + kBoats[boat].item + "/" + child);
    }
    /// The highlight marks that are not fully transparent.
    [[nodiscard]] std::vector<size_t> LitMarks() {
        // The marks are told apart by alpha, not by being switched on. Places 0 to 5 belong to the
        // boats, 6 lights for unlock-all and 7 for remove-ads.
        std::vector<size_t> lit;
        for (size_t i = 0; i < Store()->snowFlake.size(); ++i) {
            if (Store()->snowFlake[i]->color.a > 0.0f) {
                lit.push_back(i);
            }
        }
        return lit;
    }
    [[nodiscard]] std::vector<size_t> ShownTicks() {
        std::vector<size_t> shown;
        for (size_t i = 0; i < Store()->tick.size(); ++i) {
            if (Store()->tick[i]->ActiveSelf()) {
                shown.push_back(i);
            }
        }
        return shown;
    }
};

constexpr int32_t kUnset = -1; ///< written before a press, so that a value the press did not write shows

struct PurchaseCase {
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    size_t boat;
    int32_t coins;
    int32_t lock; ///< the boat's lock key before the press (ignored for boat one)
    // False means the purchase is refused: the coins, the lock and the chosen boat stay as they
    // were, though the highlight still moves.
    bool selected;
    int32_t coinsAfter;
    // Not compared when the purchase is refused, as the test returns before that check.
    int32_t armourAfter;
};

class StorePurchase : public testing::TestWithParam<PurchaseCase> {};

// Highlights then buys when affordable then selects.
TEST_P(StorePurchase, Buys) {
    const PurchaseCase& c = GetParam();
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kCoins, c.coins}}));
    const std::string_view lockKey = kBoats[c.boat].lockKey;
    if (!lockKey.empty()) {
        // Written after the store has opened, so the card was drawn as locked and the press itself
        // has to read the new value.
        Prefs::SetInt(lockKey, c.lock);
    }
    for (std::string_view key : {pref::kBoatNum, pref::kArmour, pref::kLifeHit}) {
        // Opening the store already stores 3 under kLifeHit. Without this overwrite the check for
        // 3 would pass even if the press wrote nothing.
        Prefs::SetInt(key, kUnset);
    }
    const size_t mark = s.Mark();
    (s.Store()->*kBoats[c.boat].press)();

    // Comes before the split into refused and bought, because a refused press must move the
    // highlight too.
    EXPECT_EQ(s.LitMarks(), std::vector<size_t>{c.boat}) << "the highlight moves on every press";
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), c.coinsAfter);
    const std::vector<std::string> sounds = s.SoundsSince(mark);
    if (!c.selected) {
        EXPECT_EQ(sounds, std::vector<std::string>{}) << "a refused purchase is silent";
        EXPECT_EQ(Prefs::GetInt(pref::kBoatNum), kUnset);
        // Every refused case uses a boat with a lock key, so the key is not empty here; boat one
        // has none and is never refused in the table.
        EXPECT_EQ(Prefs::GetInt(lockKey), c.lock);
        EXPECT_TRUE(s.ItemShows(c.boat, "lock"));
        EXPECT_TRUE(s.ItemShows(c.boat, "coin"));
        EXPECT_EQ(s.ShownTicks(), std::vector<size_t>{});
        // The remaining checks describe a successful choice and would fail for a refused one.
        return;
    }
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].find("boatunlock"), std::string::npos) << sounds[0];
    EXPECT_EQ(Prefs::GetInt(pref::kBoatNum), static_cast<int32_t>(c.boat));
    // Armour does not simply follow the index: boats one to six give 0, 1, 2, 3, 3 and 4, so boats
    // four and five share a value.
    EXPECT_EQ(Prefs::GetInt(pref::kArmour), c.armourAfter);
    EXPECT_EQ(Prefs::GetInt(pref::kLifeHit), 3);
    EXPECT_EQ(s.ShownTicks(), std::vector<size_t>{c.boat});
    if (!lockKey.empty()) {
        // A stored value other than 0 or 1 lets the vehicle be chosen but is neither charged nor overwritten.
        EXPECT_EQ(Prefs::GetInt(lockKey), c.lock == 0 ? 1 : c.lock);
        // With a lock of 0 the press buys the boat, and with 1 it was bought before; both clear
        // the card. An odd value such as 2 leaves the lock and price drawn although the boat is
        // chosen.
        const bool unlocked = c.lock == 0 || c.lock == 1;
        EXPECT_EQ(s.ItemShows(c.boat, "lock"), !unlocked);
        EXPECT_EQ(s.ItemShows(c.boat, "coin"), !unlocked);
    }
}

// The amounts sit on both sides of a price where a limit matters: 499 is refused for boat two and
// 500 leaves 0. Boat five costs 25000, so 49999 leaves 24999, and that rest is too little for
// another try. An odd lock of 2 still needs the price in hand: 800 coins pass and stay 800, while
// 499 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorePurchase,
    testing::Values(PurchaseCase{"BoatOneIsFreeWithArmourZero", 0, 0, 0, true, 0, 0},
                    PurchaseCase{"BoatTwoAt499IsRefused", 1, 499, 0, false, 499, 0},
                    PurchaseCase{"BoatTwoAt500LeavesNothing", 1, 500, 0, true, 0, 1},
                    PurchaseCase{"BoatThreeAtExactly5000", 2, 5000, 0, true, 0, 2},
                    PurchaseCase{"BoatFourAt49999IsRefused", 3, 49999, 0, false, 49999, 0},
                    PurchaseCase{"BoatFiveAt49999IsBought", 4, 49999, 0, true, 24999, 3},
                    PurchaseCase{"BoatFiveAt24999IsRefused", 4, 24999, 0, false, 24999, 0},
                    PurchaseCase{"BoatFourAt50000", 3, 50000, 0, true, 0, 3},
                    PurchaseCase{"BoatSixAt149999IsRefused", 5, 149999, 0, false, 149999, 0},
                    PurchaseCase{"BoatSixAt150000", 5, 150000, 0, true, 0, 4},
                    PurchaseCase{"UnlockedNeedsNoCoins", 3, 0, 1, true, 0, 3},
                    PurchaseCase{"OddLockWithCoinsIsFree", 1, 800, 2, true, 800, 1},
                    PurchaseCase{"OddLockTooPoorIsRefused", 1, 499, 2, false, 499, 0}),
    [](const testing::TestParamInfo<PurchaseCase>& p) { return std::string(p.param.name); });

TEST(StorePurchase, ASecondPressOnABoughtBoatChargesNothing) {
    StoreSession s;
    // 1200 coins would pay for boat two twice, so a wrong second charge would show as 200 instead
    // of 700.
    ASSERT_TRUE(s.Open({{pref::kCoins, 1200}}));
    s.Store()->OnBoatTwoClick();
    s.Store()->OnBoatTwoClick();
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 700);
    EXPECT_EQ(Prefs::GetInt(pref::kBoatTwoLock), 1);
}

TEST(StorePurchase, ATapOnACardBuysThroughItsButton) {
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kCoins, 500}}));
    // Goes through the user interface, while the cases above call the handlers directly; this one
    // fails if the card is not wired to its handler.
    ASSERT_TRUE(s.Session().Click(kStore + "/Grid/Boat2"));
    s.Session().RunFrames(1);
    EXPECT_EQ(Prefs::GetInt(pref::kBoatNum), 1);
    EXPECT_EQ(Prefs::GetInt(pref::kCoins), 0);
}

// Opening plays its click saves three lives and hides what is unlocked.
TEST(StoreScreen, OpeningClicksAndHidesUnlocked) {
    StoreSession s;
    // Uses Start and a push by hand instead of Open, because the save count and the mark must be
    // taken between the two.
    ASSERT_TRUE(s.Start());
    Prefs::SetInt(pref::kBoatThreeLock, 1);
    // Set to 1 so that the 3 found afterwards can only come from opening the store.
    Prefs::SetInt(pref::kLifeHit, 1);
    const int saves = s.GetEngine().GetPrefs().SaveCount();
    const size_t mark = s.Mark();
    MenuManager::Instance()->PushMenu(G::StoreScene);
    s.Session().RunFrames(1);
    const std::vector<std::string> sounds = s.SoundsSince(mark);
    ASSERT_FALSE(sounds.empty());
    // The opening click must be the first sound; others may follow it.
    EXPECT_NE(sounds[0].find("purchasingClick"), std::string::npos) << sounds[0];
    EXPECT_EQ(Prefs::GetInt(pref::kLifeHit), 3);
    EXPECT_GT(s.GetEngine().GetPrefs().SaveCount(), saves);
    for (size_t boat = 1; boat < kBoats.size(); ++boat) {
        // Index 2 is Boat3, the one unlocked above; all other cards must still show lock and
        // price. The loop starts at 1 because boat one has no lock key.
        EXPECT_EQ(s.ItemShows(boat, "lock"), boat != 2) << kBoats[boat].item;
        EXPECT_EQ(s.ItemShows(boat, "coin"), boat != 2) << kBoats[boat].item;
    }
    EXPECT_EQ(s.ShownTicks(), std::vector<size_t>{}) << "the store touches no tick when it opens";
    EXPECT_TRUE(s.Store()->isMove);
}

// A stored unlock all shows every card without lock or price.
TEST(StoreScreen, AStoredUnlockAllShowsAll) {
    StoreSession s;
    // Only the one key is stored and no boat's own lock, so this key alone must clear all the
    // cards.
    ASSERT_TRUE(s.Open({{pref::kUnlockAll, 1}}));
    for (size_t boat = 1; boat < kBoats.size(); ++boat) {
        EXPECT_FALSE(s.ItemShows(boat, "lock")) << kBoats[boat].item;
        EXPECT_FALSE(s.ItemShows(boat, "coin")) << kBoats[boat].item;
    }
}

// The balance follows the coins on the next frame whoever changes them.
TEST(StoreScreen, TheBalanceFollowsTheCoins) {
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kCoins, 120}}));
    Text* balance = s.Store()->totalCoin.Get();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->Value(), "120");
    // Grouped by thousands, as the prices are.
    for (const auto& [coins, shown] : std::vector<std::pair<int32_t, std::string>>{
             {777, "777"}, {0, "0"}, {5000, "5,000"}, {2147483647, "2,147,483,647"}}) {
        // Written straight to the preferences, past the store, so the text can only be right if
        // the screen reads the coins again in the next frame.
        Prefs::SetInt(pref::kCoins, coins);
        s.Session().RunFrames(1);
        EXPECT_EQ(balance->Value(), shown);
    }
}

TEST(StoreScreen, ABalanceOfAPriceReadsAsThatPrice) {
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kCoins, 0}}));
    Text* balance = s.Store()->totalCoin.Get();
    ASSERT_NE(balance, nullptr);
    int prices = 0;
    s.GetEngine().GetScene().ForEach([&](SceneObject* o) {
        // An rfind with start position 0 can only match at the beginning, so this keeps the Price
        // texts whose path lies under the grid.
        if (o->Name() != "Price" || o->Path().rfind("Root/StoreScreen/Grid/", 0) != 0) {
            return;
        }
        const std::string price = o->GetComponent<Text>()->Value();
        // The commas must go before the conversion: std::stoi stops at the first one and would
        // read "5,000" as 5.
        std::string digits;
        for (const char c : price) {
            if (c != ',') {
                digits += c;
            }
        }
        Prefs::SetInt(pref::kCoins, std::stoi(digits));
        s.Session().RunFrames(1);
        EXPECT_EQ(balance->Value(), price) << o->Path();
        ++prices;
    });
    // Guards against a loop that matched nothing and so compared nothing.
    EXPECT_EQ(prices, 5) << "boats two to six";
}

// OnBoatSelected chooses by number, without tests or armour.
TEST(StoreScreen, OnBoatSelectedChoosesBare) {
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kCoins, 0}}));
    Prefs::SetInt(pref::kArmour, kUnset);
    const size_t mark = s.Mark();
    // Number 5 is boat six, still locked and with no coins in hand. It is chosen all the same, and
    // neither its lock nor the armour is written.
    s.Store()->OnBoatSelected(5);
    EXPECT_EQ(Prefs::GetInt(pref::kBoatNum), 5);
    EXPECT_EQ(Prefs::GetInt(pref::kArmour), kUnset);
    EXPECT_EQ(Prefs::GetInt(pref::kBoatSixLock), 0);
    EXPECT_EQ(s.ShownTicks(), std::vector<size_t>{5});
    EXPECT_EQ(s.SoundsSince(mark).size(), 1u);
}

// ---- unlock-all and remove-ads ----

TEST(StoreUnlockAll, UnlocksAllAndSurvivesAQuit) {
    // The game session is built by hand here, because the test needs to know the data directory in
    // order to open it again afterwards.
    const std::string dir = FreshTestDir();
    {
        // Declared before the game, which holds a pointer to it: locals are destroyed in reverse
        // order, so the sink outlives the session.
        MemoryTraceSink sink;
        SessionConfig config;
        config.dataDir = dir;
        config.trace = &sink;
        GameSession game(config);
        ASSERT_TRUE(game.Load());
        game.RunFrames(1);
        Prefs::SetInt(pref::kCoins, 1234);
        ASSERT_TRUE(game.Call("MenuManager", "PushMenu", "StoreScene", true));
        game.RunFrames(1);
        auto* store = game.GetEngine().GetScene().FindPath(kStore)->GetComponent<StoreScene>();
        store->UnlockAll();
        for (const Boat& b : kBoats) {
            SceneObject* item = game.GetEngine().GetScene().FindPath(kStore + "/Grid/" + b.item);
            for (const char* child : {"lock", "coin"}) {
                // A card without such a child is skipped.
                if (SceneObject* o = item->FindChild(child)) {
                    EXPECT_FALSE(o->ActiveSelf()) << b.item << "/" << child;
                }
            }
        }
        // Six boat marks, then the one for unlock-all at 6 and the one for remove-ads at 7. The
        // size is checked first because the next line indexes into the list.
        ASSERT_EQ(store->snowFlake.size(), 8u);
        EXPECT_GT(store->snowFlake[6]->color.a, 0.0f);
        // The game ends here, before anything else could save.
    }
    // A second store reads the directory after the session is gone, so it sees only what was
    // really saved and nothing the game merely held in memory.
    PreferenceStore reopened;
    reopened.Open(dir);
    for (const Boat& b : kBoats) {
        if (!b.lockKey.empty()) {
            EXPECT_EQ(reopened.GetInt(b.lockKey), 1) << b.lockKey;
        }
    }
    EXPECT_EQ(reopened.GetInt(pref::kUnlockAll), 1);
    // Unlocking all charges no coins, and the check below shows that it does not remove the ads
    // either.
    EXPECT_EQ(reopened.GetInt(pref::kCoins), 1234);
    EXPECT_EQ(reopened.GetInt(pref::kRemoveAd), 0);
}

TEST(StoreRemoveAds, RecordsTheRemovalSavedAndLightsItsMark) {
    StoreSession s;
    ASSERT_TRUE(s.Open());
    const int saves = s.GetEngine().GetPrefs().SaveCount();
    ASSERT_TRUE(s.Session().Click(kStore + "/RemoveAdsButton"));
    s.Session().RunFrames(1);
    EXPECT_EQ(Prefs::GetInt(pref::kRemoveAd), 1);
    // Exactly one save, made by the button itself, so the removal does not wait for some later
    // save.
    EXPECT_EQ(s.GetEngine().GetPrefs().SaveCount(), saves + 1);
    EXPECT_EQ(s.LitMarks(), std::vector<size_t>{7});
    EXPECT_EQ(Prefs::GetInt(pref::kUnlockAll), 0);
}

// ---- the arrow ----

TEST(StoreArrow, AlternatesAndStartsForwards) {
    StoreSession s;
    ASSERT_TRUE(s.Open());
    for (int visit = 0; visit < 2; ++visit) {
        // Fetched inside the visit loop, because the tweens of the previous visit belonged to a
        // copy that has been replaced.
        auto* grid = s.Store()->gridMovement->GetComponent<PositionTween>();
        auto* arrow = s.Store()->buttonArrow->GetComponent<RotationTween>();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(arrow, nullptr);
        // An odd number of presses, so each visit ends with the grid slid aside. A second visit
        // that kept the old state would go backwards first and fail.
        for (bool forward : {true, false, true}) {
            const size_t mark = s.Mark();
            ASSERT_TRUE(s.Session().Click(kStore + "/ArrowButton"));
            s.Session().RunFrames(1);
            EXPECT_EQ(grid->IsForward(), forward);
            EXPECT_EQ(arrow->IsForward(), forward);
            EXPECT_TRUE(grid->IsPlaying());
            // at(0) throws when there was no sound, which fails the test instead of reading past
            // the end.
            EXPECT_NE(s.SoundsSince(mark).at(0).find("lockedButtonClick"), std::string::npos);
            // Long enough for both tweens to finish; the positions are then compared exactly with
            // the end they were heading for.
            s.Session().RunSeconds(1.0);
            EXPECT_EQ(grid->Object().LocalPosition(), forward ? grid->to : grid->from);
            EXPECT_EQ(arrow->Object().LocalEuler(), forward ? arrow->to : arrow->from);
        }
        // Leave with the grid slid aside: the next visit is a fresh copy that slides forwards first again.
        MenuManager::Instance()->PopMenuToState(G::StartScene);
        MenuManager::Instance()->PushMenu(G::StoreScene);
        s.Session().RunFrames(1);
    }
}

// ---- leaving ----

struct LeaveCase {
    const char* name;
    int32_t removeAd;
    // Advertisement requests expected on leaving: one normally, none once the removal is stored.
    int adRequests;
};

class StoreBack : public testing::TestWithParam<LeaveCase> {};

// Returns to the title and asks for an advertisement unless removed.
TEST_P(StoreBack, ReturnsToTitleAndAsksForAnAd) {
    StoreSession s;
    ASSERT_TRUE(s.Open({{pref::kRemoveAd, GetParam().removeAd}}));
    const size_t mark = s.Mark();
    ASSERT_TRUE(s.Session().Click(kStore + "/BackButton"));
    s.Session().RunFrames(1);
    EXPECT_EQ(s.Stack(), std::vector<G>{G::StartScene});
    EXPECT_NE(s.SoundsSince(mark).at(0).find("backButtonClick"), std::string::npos);
    EXPECT_EQ(s.AdRequestsSince(mark), static_cast<size_t>(GetParam().adRequests));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreBack,
                         testing::Values(LeaveCase{"WithAds", 0, 1}, LeaveCase{"AdsRemoved", 1, 0}),
                         [](const testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST(StoreBack, EscapeDoesNothing) {
    StoreSession s;
    ASSERT_TRUE(s.Open());
    const size_t mark = s.Mark();
    s.GetEngine().GetInput().PressKey(Key::Escape);
    s.Session().RunFrames(1);
    s.GetEngine().GetInput().ReleaseKey(Key::Escape);
    s.Session().RunFrames(1);
    // Unlike on the title, where Escape opens a question, the store must stay on top and make no
    // sound.
    EXPECT_EQ(s.Stack(), (std::vector<G>{G::StartScene, G::StoreScene}));
    EXPECT_EQ(s.SoundsSince(mark), std::vector<std::string>{});
}

} // namespace
} // namespace snow::test
