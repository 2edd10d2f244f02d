/*
 * Checks which components a loading scene may hold. Scene text goes to the loader together with
 * the loading scene's requirements, and the result is either a clean load or an error naming the
 * component and the file. Component types are registered before the engine is built and the scene
 * read. The last test puts the loading.json in the assets folder through the same requirements.
 */
#include <string>

#include <gtest/gtest.h>

#include "game_components.h"
#include "game_session.h"
#include "loading_scene.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "support/case_name.h"

namespace snow::test {
namespace {

struct LoadingFileCase : NamedCase {
    const char* text;
    const char* says; ///< empty: the scene loads
};

class LoadingScene : public testing::TestWithParam<LoadingFileCase> {};

// An 88-byte loading.json holding the game's sound and game managers once left the whole session without sound.
TEST_P(LoadingScene, HoldsItsOwnPartsOnly) {
    RegisterGameComponents();
    EngineConfig config;
    config.assetsDir = DefaultAssetsDir();
    Engine engine(config);
    const SceneLoadResult r =
        LoadSceneFromText(engine, GetParam().text, config.assetsDir + "/loading.json", LoadingSceneRequirements());
    // An empty `says` asks for a load without error, so the case ends here; the checks below need
    // a failed result.
    if (*GetParam().says == '\0') {
        EXPECT_TRUE(r.ok) << r.error;
        return;
    }
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find(GetParam().says), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("loading.json"), std::string::npos) << r.error;
}

// The prefix names this suite Files/LoadingScene. Without it the suite would share the name
// LoadingScene with the plain TEST below, and GoogleTest fails tests of one suite that use
// different fixture classes.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadingScene,
    testing::Values(
        LoadingFileCase{{"TheGamesManagers"},
                        R"({"objects":[{"name":"M","components":[{"type":"SoundManager"},{"type":"GameManager"}]}]})",
                        "'SoundManager' has no place in this scene"},
        LoadingFileCase{{"AMenuManagerDeepDown"},
                        R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"MenuManager"}]}]}]})",
                        "'MenuManager' has no place in this scene"},
        LoadingFileCase{{"AnAudioSource"},
                        R"({"objects":[{"name":"A","components":[{"type":"AudioSource"}]}]})",
                        "'AudioSource' has no place in this scene"},
        LoadingFileCase{{"PicturesAndABar"},
                        R"({"objects":[{"name":"L","size":[720,1280],"components":[{"type":"Canvas"},)"
                        R"({"type":"Image","color":"#d9edff"},{"type":"LoadingScreen"}],)"
                        R"("children":[{"name":"T","components":[{"type":"Text","text":"Loading"}]}]}]})",
                        ""}),
    CaseName{});

TEST(LoadingScene, TheShippedLoadingScreenLoads) {
    RegisterGameComponents();
    EngineConfig config;
    config.assetsDir = DefaultAssetsDir();
    Engine engine(config);
    const SceneLoadResult r = LoadScene(engine, config.assetsDir + "/loading.json", LoadingSceneRequirements());
    EXPECT_TRUE(r.ok) << r.error;
}

} // namespace
} // namespace snow::test
