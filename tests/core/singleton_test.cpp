/*
 * Exercises the lookup behind the managers' static Instance(): a single manager already in the
 * scene is returned, a missing one is created, two of a kind are reported, and a destroyed type
 * yields null, except for MenuManager, which searches again. Scenes are built from JSON, and log
 * capture starts after loading so that only the lines of the lookups are counted. Returned
 * pointers are compared with components found by object name. One test destroys a GameManager and
 * others expect a live one, so a new HeadlessScene must not inherit the destroyed state when they
 * share a process.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/particle_manager.h"
#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "menus/menu_manager.h"
#include "game_components.h"
#include "platform/assets/scene_loader.h"
#include "platform/diagnostics/log.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

// Compared as a whole message, with the type name written in, so it fits lookups of GameManager
// alone.
const std::string kQuitWarning = "[Singleton] Instance 'GameManager' already destroyed on application quit. "
                                 "Won't create again - returning null.";
// Compared character for character, so the double space and the spelling must stay equal to what
// the lookup logs.
const std::string kTwoError = "[Singleton] Something went really wrong  - there should never be more than 1 "
                              "singleton! Reopenning the scene might fix it.";

// With exactly one in the scene returns it and says nothing.
TEST(Singleton, WithOneReturnsItQuietly) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "GM", "components": [{"type": "GameManager"}]}]})"));
    // Counted before the first lookup, so an equal count at the end proves that no helper object
    // was added.
    const size_t objects = s.GetScene().LiveObjectCount();
    LogCapture log;
    EXPECT_EQ(GameManager::Instance(), s.Get<GameManager>("GM"));
    EXPECT_EQ(GameManager::Instance(), s.Get<GameManager>("GM"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(s.GetScene().LiveObjectCount(), objects);
}

// With none in the scene creates one once that survives scene loads.
TEST(Singleton, WithNoneCreatesALastingOne) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Other"}]})"));
    LogCapture log;
    SoundManager* created = SoundManager::Instance();
    ASSERT_NE(created, nullptr);
    // The reference is taken only after the null check above, which ends the test if nothing was
    // created.
    SceneObject& object = created->Object();
    EXPECT_EQ(object.Name(), "(singleton) SoundManager");
    EXPECT_TRUE(object.KeptAcrossSceneLoads());
    EXPECT_TRUE(created->IsCreated()) << "its creation step ran during the attach";
    EXPECT_NE(object.GetComponent<AudioSource>(), nullptr) << "the creation step added the own source";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Info);
    // rfind with position 0 succeeds only at the start of the text, so a result of 0 means "begins
    // with". The rest of the message may change freely.
    EXPECT_EQ(log.lines[0].message.rfind("[Singleton] An instance of SoundManager is needed in the scene, so "
                                         "'(singleton) SoundManager",
                                         0),
              0u)
        << log.lines[0].message;

    EXPECT_EQ(SoundManager::Instance(), created);
    // Loading a second scene is the real trial of the kept flag: the same pointer must come back,
    // and the log must stay at one line because nothing is created anew.
    ASSERT_TRUE(s.MustLoad(R"({"objects": [{"name": "Another"}]})"));
    EXPECT_EQ(SoundManager::Instance(), created);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.CountContaining("(singleton)"), 1);
}

// Either of the two objects is accepted, since the search order is not part of the rule. The
// second call must return the same one without a second error, which shows that the result is
// remembered.
TEST(Singleton, WithTwoInTheSceneReportsOnceAndCreatesNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "P1", "components": [{"type": "ParticleManager"}]},
        {"name": "P2", "components": [{"type": "ParticleManager"}]}
    ]})"));
    const size_t objects = s.GetScene().LiveObjectCount();
    LogCapture log;
    ParticleManager* found = ParticleManager::Instance();
    EXPECT_TRUE(found == s.Get<ParticleManager>("P1") || found == s.Get<ParticleManager>("P2"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].message, kTwoError);
    EXPECT_EQ(ParticleManager::Instance(), found);
    EXPECT_EQ(log.lines.size(), 1u) << "while the one found lives, nothing is counted again";
    EXPECT_EQ(s.GetScene().LiveObjectCount(), objects);
}

// Once destroyed a type hands out nothing even when another exists.
TEST(Singleton, OnceDestroyedHandsOutNothing) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "GM", "components": [{"type": "GameManager"}]},
        {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]}
    ]})"));
    ASSERT_NE(GameManager::Instance(), nullptr);
    s.GetScene().Destroy(s.Find("GM"));
    // A live replacement exists before the lookup, so the null result comes from the type having
    // been destroyed and not from an empty scene.
    s.GetScene().CreateObject("Second")->AddComponent<GameManager>();
    LogCapture log;
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance(), nullptr);
    ASSERT_EQ(log.lines.size(), 2u) << "each call warns";
    // Two lookups give two equal warnings. The SoundManager lookup below must leave the count at
    // two.
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_EQ(line.message, kQuitWarning);
    }
    EXPECT_EQ(SoundManager::Instance(), s.Get<SoundManager>("Sound")) << "other types are not affected";
    EXPECT_EQ(log.lines.size(), 2u);
}

// P1 is still alive and Instance() was not called before the destroy, so the end of the type
// follows from destroying any one of its components, not from losing a remembered pointer.
TEST(Singleton, DestroyingASurplusObjectAlsoEndsTheType) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "P1", "components": [{"type": "ParticleManager"}]},
        {"name": "P2", "components": [{"type": "ParticleManager"}]}
    ]})"));
    s.GetScene().Destroy(s.Find("P2"));
    LogCapture log;
    EXPECT_EQ(ParticleManager::Instance(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
}

// The menu manager keeps looking after its object is destroyed.
TEST(Singleton, MenuManagerLooksAfterDestroy) {
    HeadlessScene s;
    // Spare starts inactive, so the first lookup has Menus as its only active candidate.
    ASSERT_TRUE(s.MustLoad(R"({"objects": [
        {"name": "GM", "components": [{"type": "GameManager"}]},
        {"name": "Menus", "components": [{"type": "MenuManager"}]},
        {"name": "Spare", "active": false, "components": [{"type": "MenuManager"}]}
    ]})"));
    MenuManager* first = MenuManager::Instance();
    ASSERT_EQ(first, s.Get<MenuManager>("Menus"));
    s.GetScene().Destroy(s.Find("Menus"));
    LogCapture log;
    // Activated only after Menus is gone, so two active menu managers never stand side by side.
    s.Find("Spare")->SetActive(true);
    EXPECT_EQ(MenuManager::Instance(), s.Get<MenuManager>("Spare")) << "found by a new search";
    s.GetScene().Destroy(s.Find("Spare"));
    MenuManager* created = MenuManager::Instance();
    ASSERT_NE(created, nullptr) << "none left in the scene: one is made";
    EXPECT_EQ(created->Object().Name(), "(singleton) MenuManager");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(GameManager::Instance(), s.Get<GameManager>("GM")) << "and the game manager is still there";
}

// The scene holds just a tagged canvas, yet it must pass GameSceneRequirements: managers are not
// demanded at load but made when first asked for.
TEST(Singleton, AGameSceneWithoutItsManagersLoadsAndGetsEachOnFirstUse) {
    const std::string dir = FreshTestDir();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before LoadScene reads it.
    std::ofstream(dir + "/scene.json") << R"({"scene": "Bare", "settings": {"storePageUrl": "https://example.org/s"},
        "objects": [{"name": "Root", "tag": "Root", "components": [{"type": "Canvas"}]}]})";
    HeadlessScene s;
    const SceneLoadResult loaded = LoadScene(s.GetEngine(), dir + "/scene.json", GameSceneRequirements());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    LogCapture log;
    // Holds null when no instance came back, so the loop can fail with the type's name instead of
    // dereferencing null.
    struct Made {
        const char* type;
        SceneObject* object;
    };
    // The list is complete before the loop body starts, so all four managers exist by the first
    // check. Each entry calls Instance() twice, yet one creation line per type is expected.
    for (const Made m : {Made{"SoundManager", SoundManager::Instance() ? &SoundManager::Instance()->Object() : nullptr},
                         Made{"GameManager", GameManager::Instance() ? &GameManager::Instance()->Object() : nullptr},
                         Made{"MenuManager", MenuManager::Instance() ? &MenuManager::Instance()->Object() : nullptr},
                         Made{"ParticleManager",
                              ParticleManager::Instance() ? &ParticleManager::Instance()->Object() : nullptr}}) {
        ASSERT_NE(m.object, nullptr) << m.type;
        EXPECT_EQ(m.object->Name(), std::string("(singleton) ") + m.type);
        EXPECT_EQ(log.CountContaining(std::string("[Singleton] An instance of ") + m.type + " is needed in the scene"),
                  1)
            << m.type;
    }
    // A menu manager made so has no screens: showing one is the menu manager's reported error, and nothing else.
    MenuManager::Instance()->PushMenu(GameState::StoreScene);
    EXPECT_EQ(log.CountContaining("no screen is registered for StoreScene"), 1);
    // Thirty frames let the managers run in this nearly empty scene before the last lookup.
    s.Step(30);
    EXPECT_EQ(SoundManager::Instance(), SoundManager::Instance());
}

} // namespace
} // namespace snow::test
