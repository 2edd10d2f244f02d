/*
 * Checks how the menu manager turns pushes and pops of GameState values into a navigation stack
 * and visible screens below Root. In Templates mode it shows copies of screens; in Objects mode it
 * switches the scene's own objects on and off. The recorded steps (create, enable, first, disable,
 * destroy) show whether a screen was reused or made anew. When a manager is destroyed its stack
 * goes to the GameManager under the scene's name, and a later manager takes it from there. Failing
 * calls must log one error and leave stack and screens alone.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/menu_scene.h"
#include "support/step_recorder.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

using Names = std::vector<std::string>;
using G = GameState;

/// A loaded menu scene that has run its first frame, with shortcuts to the managers.
class MenuScene : public HeadlessScene {
public:
    // A constructor cannot use the ASSERT macros, so the outcome is kept and each test asserts
    // Loaded() before going on. With an inactive menu manager no frame is run, which lets a test
    // prepare the GameManager before it wakes the menu manager.
    explicit MenuScene(const MenuLayout& layout = StandardMenus()) {
        m_loaded = MustLoad(MenuSceneText(layout));
        if (m_loaded && layout.menuManagerActive) {
            Step();
        }
    }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    // Dereferences the lookup directly, so it may be called only while the manager's object
    // exists.
    MenuManager& Menus() { return *Get<MenuManager>("Managers/MenuManager"); }
    GameManager& Game() { return *Get<GameManager>("Managers/GameManager"); }
    Names Stack() { return StackNames(Menus().navigationStack); }
    Names Shown() { return ShownScreens(*this); }
    /// The live object of a screen on show, or none.
    SceneObject* Screen(const std::string& name) {
        // Looks below Root, where shown screens live. Templates sit under "Screens/" and are not
        // found here.
        SceneObject* o = Find("Root/" + name);
        return o && o->ActiveInHierarchy() ? o : nullptr;
    }

private:
    bool m_loaded = false;
};

// Shows the initial state and asks for the banner on its first frame.
TEST(MenuManagerStart, ShowsTheInitialStateAndBanner) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Stack(), Names{"StartScene"});
    EXPECT_EQ(s.Shown(), Names{"Title"});
    // Stack_Peek on the GameManager mirrors the top of the stack after a push, so it has to agree
    // with the stack checked above.
    EXPECT_EQ(s.Game().Stack_Peek, G::StartScene);
    EXPECT_FALSE(s.Find("Screens/Title")->ActiveSelf()) << "templates stay templates";
    // Exactly one round of steps: had the template run as well as its copy, the names would appear
    // twice.
    EXPECT_EQ(StepRecorder::StepsOf("Title"), (Names{"create", "enable", "first"}));
}

// Uses HeadlessScene directly because MenuScene loads and steps in its constructor, which would be
// too late for setting the network flag that has to be in place before the first frame.
TEST(MenuManagerStart, AsksForTheBannerOnItsFirstFrame) {
    HeadlessScene s;
    s.GetEngine().GetRecordingDevice()->networkReachable = true;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(StandardMenus())));
    s.Step();
    RecordingBanner* banner = s.GetEngine().GetRecordingAds().Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->shows, 1);
}

// The copy keeps the templates placement with scale one.
TEST(MenuManagerStart, TheCopyKeepsThePlacement) {
    HeadlessScene s;
    std::string text = MenuSceneText(StandardMenus());
    const std::string from = R"({"name": "Title", "size")";
    // Gives the template a position and a scale by editing the scene text. If the searched text is
    // no longer there, replace() throws on the missing position, so the test cannot pass on an
    // unedited scene.
    text.replace(text.find(from), from.size(), R"({"name": "Title", "position": [30, 40], "scale": 0.5, "size")");
    ASSERT_TRUE(s.MustLoad(text));
    // No frame has been run, so the first screen must already be shown during the load.
    SceneObject* copy = s.Find("Root/Title");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), s.Find("Root"));
    // The template's [30, 40] becomes (30, 40, 0), while its scale of 0.5 is not carried over: the
    // copy has scale 1 on each axis.
    EXPECT_EQ(copy->Position(), (Vec3{30, 40, 0}));
    EXPECT_EQ(copy->LocalScale(), (Vec3{1, 1, 1}));
}

// A popup leaves the screen below and popping it shows that same copy.
TEST(MenuManagerTemplates, APopupKeepsTheCopyBelow) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    // Kept to prove identity: the same pointer after push and pop means that the title was neither
    // hidden nor copied again.
    SceneObject* title = s.Screen("Title");
    s.Menus().PushMenu(G::ExitPanel);
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "ExitPanel"}));
    EXPECT_EQ(s.Shown(), (Names{"Title", "Exit"}));
    EXPECT_EQ(s.Screen("Title"), title);
    s.Step();
    s.Menus().PopMenu();
    s.Step();
    EXPECT_EQ(s.Stack(), Names{"StartScene"});
    EXPECT_EQ(s.Shown(), Names{"Title"});
    EXPECT_EQ(s.Screen("Title"), title) << "not copied again";
    EXPECT_EQ(StepRecorder::StepsOf("Title"), (Names{"create", "enable", "first"}));
    // The popup's copy goes through its whole life, since popping destroys it rather than keeping
    // it for the next push.
    EXPECT_EQ(StepRecorder::StepsOf("Exit"), (Names{"create", "enable", "first", "disable", "destroy"}));
}

// A screen that is no popup replaces the copy below and back makes a fresh one.
TEST(MenuManagerTemplates, AScreenReplacesTheCopyBelow) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::StoreScene);
    s.Step();
    EXPECT_EQ(s.Shown(), Names{"Store"});
    EXPECT_EQ(s.Game().Stack_Peek, G::StoreScene);
    s.Menus().PopMenu();
    s.Step();
    EXPECT_EQ(s.Shown(), Names{"Title"});
    EXPECT_EQ(s.Game().Stack_Peek, G::StartScene);
    // Two lives in a row: the first copy runs five steps up to its destruction by the push, and
    // the copy made by the pop runs three and stays.
    EXPECT_EQ(StepRecorder::StepsOf("Title"),
              (Names{"create", "enable", "first", "disable", "destroy", "create", "enable", "first"}));
}

// Pushing the state on top again shows a fresh copy and stacks it twice.
TEST(MenuManagerTemplates, PushingTheTopAgainStacksTwice) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    // Only compared later and never dereferenced, because the push ends the life of this copy.
    SceneObject* before = s.Screen("Title");
    s.Menus().PushMenu(G::StartScene);
    s.Step();
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "StartScene"}));
    EXPECT_EQ(s.Shown(), Names{"Title"});
    EXPECT_NE(s.Screen("Title"), before);
    // One copy from the start and one from the push give two. Reusing the copy on show would leave
    // both counts at one.
    EXPECT_EQ(StepRecorder::Occurrences("Title:create"), 2);
    EXPECT_EQ(StepRecorder::Occurrences("Title:first"), 2);
}

// Pop to the state on top hides it and shows a fresh copy.
TEST(MenuManagerTemplates, PopToTheTopShowsAFreshCopy) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::StoreScene);
    s.Step();
    // Nothing lies above StoreScene, so no state is removed and the stack keeps both entries. The
    // call still ends the present copy and makes another, as the two rounds of Store steps show.
    s.Menus().PopMenuToState(G::StoreScene);
    s.Step();
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "StoreScene"}));
    EXPECT_EQ(s.Shown(), Names{"Store"});
    EXPECT_EQ(StepRecorder::StepsOf("Store"),
              (Names{"create", "enable", "first", "disable", "destroy", "create", "enable", "first"}));
}

// Pop to a state below hides every screen above it.
TEST(MenuManagerTemplates, PopBelowHidesAllAbove) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::StoreScene);
    s.Menus().PushMenu(G::SettingScene);
    s.Menus().PushMenu(G::ExitPanel);
    // StoreScene replaced the title and SettingScene replaced the store, but ExitPanel is a popup
    // and leaves the settings visible. Four states are stacked with two screens on show.
    ASSERT_EQ(s.Shown(), (Names{"Settings", "Exit"}));
    s.Menus().PopMenuToState(G::StartScene);
    s.Step();
    EXPECT_EQ(s.Stack(), Names{"StartScene"});
    EXPECT_EQ(s.Shown(), Names{"Title"});
    EXPECT_EQ(s.Game().Stack_Peek, G::StartScene);
    // Inactive children would be counted too, so one child means that the copies above were
    // removed and not just switched off.
    EXPECT_EQ(s.Find("Root")->Children().size(), 1u) << "only the screen on show has a copy";
}

// The case name is also passed to StandardMenus as the mode, so renaming a case changes what it
// tests.
struct ModeCase : NamedCase {};

class MenuManagerModes : public testing::TestWithParam<ModeCase> {};

// A pop followed at once by a push shows the screen below and hides it again before any frame: it never starts.
TEST_P(MenuManagerModes, HiddenAtOnceSkipsFirstFrame) {
    MenuScene s(StandardMenus(GetParam().name));
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::StoreScene);
    s.Step();
    s.Menus().PushMenu(G::SettingScene);
    s.Step();
    s.Menus().PopMenu();
    // No step may come between the pop and this push. The pop brings Store back and the push hides
    // it within the same frame, so its count of "first" stays at one: in Templates mode the new
    // copy never starts, and in Objects mode the object has started already.
    s.Menus().PushMenu(G::SelectionScene);
    s.Step(3);
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "StoreScene", "SelectionScene"}));
    EXPECT_EQ(s.Shown(), Names{"Selection"});
    EXPECT_EQ(StepRecorder::Occurrences("Store:first"), 1) << "from its first showing only";
    EXPECT_EQ(StepRecorder::Occurrences("Selection:first"), 1);
}

// A popup over a screen keeps both running.
TEST_P(MenuManagerModes, PopupKeepsBothRunning) {
    MenuScene s(StandardMenus(GetParam().name));
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::ExitPanel);
    s.Step();
    EXPECT_EQ(s.Shown(), (Names{"Title", "Exit"}));
    // The title must not be disabled even briefly. Looking only at the screens on show would miss
    // a quick hide and show.
    EXPECT_EQ(StepRecorder::Occurrences("Title:disable"), 0);
    EXPECT_EQ(StepRecorder::Occurrences("Exit:first"), 1);
}

// Both modes run the same checks, so rules tested here must hold for copies and for the scene's
// own objects alike.
INSTANTIATE_TEST_SUITE_P(, MenuManagerModes, testing::Values(ModeCase{"Templates"}, ModeCase{"Objects"}),
                         CaseName{});

// Deactivates every screen at creation and starts each only once.
TEST(MenuManagerObjects, HidesScreensAndStartsEachOnce) {
    MenuScene s(StandardMenus("Objects"));
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Shown(), Names{"Title"});
    // Each screen stays a child of Root whether shown or not, so the count equals the number of
    // screens in the layout.
    EXPECT_EQ(s.Find("Root")->Children().size(), StandardMenus().screens.size()) << "no copies in this mode";
    EXPECT_TRUE(StepRecorder::StepsOf("Store").empty()) << "hidden before its creation step could run";
    s.Menus().PushMenu(G::StoreScene);
    s.Step();
    s.Menus().PopMenu();
    s.Step();
    s.Menus().PushMenu(G::StoreScene);
    s.Step();
    EXPECT_EQ(s.Shown(), Names{"Store"});
    // The title starts once, is disabled by the first push, enabled by the pop and disabled by the
    // second push. There is no second "create" or "first" and no "destroy", since the object
    // itself is reused.
    EXPECT_EQ(StepRecorder::StepsOf("Title"), (Names{"create", "enable", "first", "disable", "enable", "disable"}));
    EXPECT_EQ(StepRecorder::StepsOf("Store"), (Names{"create", "enable", "first", "disable", "enable"}));
}

// A manager starting with a stored stack shows only its top even a popup.
TEST(MenuManagerStoredStack, AStoredStackShowsOnlyItsTop) {
    MenuLayout layout = StandardMenus();
    // Keeps the manager from starting during the load, so that a stack can be planted before it
    // looks for one.
    layout.menuManagerActive = false;
    MenuScene s(layout);
    ASSERT_TRUE(s.Loaded());
    GameManager& gm = s.Game();
    // A marker that differs from every state in the planted stack: any push would overwrite it, so
    // finding it unchanged shows that restoring does not go through a push.
    gm.Stack_Peek = G::RateUs;
    // "Game" is the name of the loaded scene and so the key the manager looks up. The "Elsewhere"
    // entry must survive, which shows that only the own entry is removed.
    gm.navigationManager.navigationStacks["Game"] = {G::StartScene, G::StoreScene, G::ExitPanel};
    gm.navigationManager.navigationStacks["Elsewhere"] = {G::SettingScene};
    s.Find("Managers/MenuManager")->SetActive(true);
    s.Step();
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "StoreScene", "ExitPanel"}));
    // ExitPanel would leave the store visible if it were pushed over it. Restoring brings up the
    // top state alone, so nothing is shown beneath it.
    EXPECT_EQ(s.Shown(), Names{"Exit"});
    EXPECT_EQ(gm.Stack_Peek, G::RateUs) << "nothing was pushed";
    EXPECT_FALSE(gm.navigationManager.navigationStacks.contains("Game")) << "the stack was taken";
    EXPECT_TRUE(gm.navigationManager.navigationStacks.contains("Elsewhere"));
}

// Destroying the manager stores its stack under the scenes name.
TEST(MenuManagerStoredStack, StoredUnderTheScenesName) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::SettingScene);
    // An older entry under the same key, which the destroyed manager must overwrite: the result is
    // StartScene and SettingScene, not DummyScene.
    s.Game().navigationManager.navigationStacks["Game"] = {G::DummyScene};
    s.GetScene().Destroy(s.Find("Managers/MenuManager"));
    const auto& stacks = s.Game().navigationManager.navigationStacks;
    ASSERT_TRUE(stacks.contains("Game"));
    EXPECT_EQ(StackNames(stacks.at("Game")), (Names{"StartScene", "SettingScene"}));
}

// With the game manager gone first nothing is stored and one warning is logged.
TEST(MenuManagerStoredStack, NoGameManagerStoresNothing) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.GetScene().Destroy(s.Find("Managers/GameManager"));
    // Starts between the two destroys, so it holds just what the menu manager logs when it asks
    // for a GameManager that is gone.
    LogCapture log;
    s.GetScene().Destroy(s.Find("Managers/MenuManager"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines[0].message.find("'GameManager' already destroyed"), std::string::npos) << log.lines[0].message;
}

// Purge empties the live stack only when no stack is stored for the scene.
TEST(MenuManager, PurgeEmptiesOnlyUnstoredStacks) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    s.Menus().PushMenu(G::StoreScene);
    // With an entry stored for this scene the first purge must do nothing. After the entry is
    // cleared, the same call empties the live stack.
    s.Game().navigationManager.navigationStacks["Game"] = {G::DummyScene};
    s.Menus().PurgeNavigationStack();
    EXPECT_EQ(s.Stack(), (Names{"StartScene", "StoreScene"}));
    s.Game().navigationManager.navigationStacks.clear();
    s.Menus().PurgeNavigationStack();
    EXPECT_TRUE(s.Stack().empty());
    EXPECT_EQ(s.Shown(), Names{"Store"}) << "no screen is hidden or shown";
}

TEST(MenuManager, TracesEveryChangeOfTheStack) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    MemoryTraceSink sink;
    // Attached after the load, so the push of the initial state is not recorded and four
    // operations give four lines.
    s.GetEngine().GetTrace().SetSink(&sink);
    s.Menus().PushMenu(G::StoreScene);
    s.Menus().PushMenu(G::ExitPanel);
    s.Menus().PopMenu();
    s.Menus().PopMenuToState(G::StartScene);
    // Detached while the sink still exists: s is declared first and so destroyed after it, and its
    // engine must not keep a pointer to a dead sink.
    s.GetEngine().GetTrace().SetSink(nullptr);
    const std::vector<std::string> nav = sink.Matching(R"("ev":"nav")");
    // Only navigation events are compared, so other trace lines may come in between.
    const std::vector<std::string> expected = {
        R"("op":"push","stack":["StartScene","StoreScene"])",
        R"("op":"push","stack":["StartScene","StoreScene","ExitPanel"])",
        R"("op":"pop","stack":["StartScene","StoreScene"])",
        R"("op":"popto","stack":["StartScene"])",
    };
    // Stops on a different count, since the loop below indexes both lists with the same number.
    ASSERT_EQ(nav.size(), expected.size());
    for (size_t i = 0; i < nav.size(); ++i) {
        EXPECT_NE(nav[i].find(expected[i]), std::string::npos) << nav[i];
    }
}

// ---- broken preconditions: one error line naming the operation and the state; nothing changes ----

struct BrokenCase : NamedCase {
    // Brings the scene into the broken state. It runs before the capture, so its own log lines do
    // not count.
    std::function<void(MenuScene&)> arrange;
    // The single call that has to fail.
    std::function<void(MenuManager&)> act;
    // Pieces of text that must each occur in the one error line: the operation, and the state or
    // the missing thing.
    std::vector<std::string> mustName;
};

class MenuManagerBrokenPrecondition : public testing::TestWithParam<BrokenCase> {};

// Logs one error and changes nothing.
TEST_P(MenuManagerBrokenPrecondition, Logs) {
    MenuScene s;
    ASSERT_TRUE(s.Loaded());
    GetParam().arrange(s);
    // Lets screens pushed by the arrangement finish their first frame. Otherwise their late
    // "first" step would be recorded after the call and look like a change.
    s.Step();
    const Names stack = s.Stack();
    const Names shown = s.Shown();
    // Copied into an own vector, because the child list belongs to Root and could change during
    // the call. Comparing pointers in order also catches a screen that was replaced by a fresh
    // copy.
    std::vector<SceneObject*> copies(s.Find("Root")->Children().begin(), s.Find("Root")->Children().end());
    const G peek = s.Game().Stack_Peek;
    // The total over all screens. It is compared after one more frame, so a step that is merely
    // delayed by the call is noticed as well.
    const size_t steps = StepRecorder::Steps().size();

    LogCapture log;
    GetParam().act(s.Menus());
    s.Step();
    // Counts lines of every level, so an extra warning or info line fails the case too.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    for (const std::string& piece : GetParam().mustName) {
        EXPECT_NE(log.lines[0].message.find(piece), std::string::npos) << log.lines[0].message;
    }
    EXPECT_EQ(s.Stack(), stack);
    EXPECT_EQ(s.Shown(), shown);
    EXPECT_EQ(std::vector<SceneObject*>(s.Find("Root")->Children().begin(), s.Find("Root")->Children().end()), copies);
    EXPECT_EQ(s.Game().Stack_Peek, peek);
    EXPECT_EQ(StepRecorder::Steps().size(), steps) << "no screen was shown or hidden";
}

// Each entry names its operation in mustName, because the error has to tell which call failed.
// PopWithOneState needs no arrangement: the loaded scene has StartScene alone, and the last state
// may not be popped.
const BrokenCase kBrokenPreconditions[] = {
    BrokenCase{"PopWithOneState", [](MenuScene&) {}, [](MenuManager& m) { m.PopMenu(); }, {"PopMenu", "StartScene"}},
    BrokenCase{"PopWithAnEmptyStack",
               [](MenuScene& s) { s.Menus().navigationStack.clear(); },
               [](MenuManager& m) { m.PopMenu(); },
               {"PopMenu", "empty"}},
    BrokenCase{"PopToMissingState",
               [](MenuScene& s) { s.Menus().PushMenu(G::StoreScene); },
               [](MenuManager& m) { m.PopMenuToState(G::SettingScene); },
               {"PopMenuToState", "SettingScene"}},
    BrokenCase{"PushNoScreen",
               [](MenuScene&) {},
               [](MenuManager& m) { m.PushMenu(G::RateUs); },
               {"PushMenu", "RateUs"}},
    BrokenCase{"PopOntoNoScreen",
               [](MenuScene& s) {
                   // Written straight into the stack, because Cinimatics has no screen here and a
                   // push of it would be refused. Popping StartScene would uncover it, so the pop
                   // must be refused before the top is removed.
                   s.Menus().navigationStack = {G::Cinimatics, G::StartScene};
               },
               [](MenuManager& m) { m.PopMenu(); },
               {"PopMenu", "Cinimatics"}},
    BrokenCase{"PopToNoScreen",
               [](MenuScene& s) {
                   // The state is found on the stack this time but still has no screen, which is a
                   // different failure from PopToMissingState, where the state is not stacked at
                   // all.
                   s.Menus().navigationStack = {G::Cinimatics, G::StartScene};
               },
               [](MenuManager& m) { m.PopMenuToState(G::Cinimatics); },
               {"PopMenuToState", "Cinimatics"}},
    BrokenCase{"PushWithoutRoot",
               [](MenuScene& s) { s.Find("Root")->SetTag("Untagged"); },
               [](MenuManager& m) { m.PushMenu(G::StoreScene); },
               {"PushMenu", "StoreScene", "Root"}},
    BrokenCase{"PopWithoutRoot",
               [](MenuScene& s) {
                   // Pushed while Root still has its tag, as the push needs it too. With the tag
                   // gone, the pop cannot show StartScene again, so StoreScene must stay on top
                   // and on show.
                   s.Menus().PushMenu(G::StoreScene);
                   s.Find("Root")->SetTag("Untagged");
               },
               [](MenuManager& m) { m.PopMenu(); },
               {"PopMenu", "StartScene", "Root"}},
};

INSTANTIATE_TEST_SUITE_P(, MenuManagerBrokenPrecondition, testing::ValuesIn(kBrokenPreconditions), CaseName{});

// Two screens for one state log one error and the first is kept.
TEST(MenuManagerBrokenScene, TwoScreensForAStateKeepTheFirst) {
    MenuLayout layout = StandardMenus();
    // A second screen claims StartScene. The title comes earlier in the list and must win, and
    // Title2 must not run even its creation step.
    layout.screens.push_back({"Title2", "StartScene"});
    HeadlessScene s;
    // The capture starts before the load here, because the error about the screen list is to be
    // caught even if it is logged while loading.
    LogCapture log;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(layout)));
    s.Step();
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.lines.at(0).message;
    EXPECT_NE(line.find("PopulateMenuHashTable"), std::string::npos) << line;
    EXPECT_NE(line.find("StartScene"), std::string::npos) << line;
    EXPECT_EQ(ShownScreens(s), Names{"Title"});
    EXPECT_TRUE(StepRecorder::StepsOf("Title2").empty());
}

// An empty slot among the screens logs one error and the rest work.
TEST(MenuManagerBrokenScene, AnEmptySlotLogsOneError) {
    std::string text = MenuSceneText(StandardMenus());
    const std::string from = R"("menus": [)";
    // Puts an empty slot in front, so it has index 0 and the real screens follow from index 1. The
    // error must name the slot, as there is no screen whose name it could give.
    text.replace(text.find(from), from.size(), R"("menus": [null, )");
    HeadlessScene s;
    LogCapture log;
    ASSERT_TRUE(s.MustLoad(text));
    s.Step();
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines.at(0).message.find("menus[0]"), std::string::npos) << log.lines.at(0).message;
    EXPECT_EQ(ShownScreens(s), Names{"Title"});
}

// Without root the first screen cannot be shown and the stack stays empty.
TEST(MenuManagerBrokenScene, WithoutRootTheStackStaysEmpty) {
    MenuLayout layout = StandardMenus();
    // Leaves the scene without the object under which screens are shown, so the manager's own
    // first push fails.
    layout.root = false;
    HeadlessScene s;
    LogCapture log;
    ASSERT_TRUE(s.MustLoad(MenuSceneText(layout)));
    s.Step();
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NE(log.lines.at(0).message.find("PushMenu(StartScene)"), std::string::npos) << log.lines.at(0).message;
    EXPECT_NE(log.lines.at(0).message.find("Root"), std::string::npos) << log.lines.at(0).message;
    // A state is stacked only if its screen can be shown, so the refused push leaves the stack
    // empty and not with a StartScene that nobody sees.
    EXPECT_TRUE(s.Get<MenuManager>("Managers/MenuManager")->navigationStack.empty());
    EXPECT_TRUE(ShownScreens(s).empty());
}

} // namespace
} // namespace snow::test
