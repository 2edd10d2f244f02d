/*
 * Runs a scripted key press through a headless game session and checks that a PNG lands in the
 * session's data folder once the key is released.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "game_session.h"
#include "headless_screenshots.h"
#include "platform/sdl/offscreen_renderer.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

// Releasing space writes the game screenshot into the data folder.
TEST(HeadlessScreenshots, SpaceWritesIntoTheDataFolder) {
    SessionConfig config;
    config.dataDir = FreshTestDir();
    GameSession session(config);
    OffscreenRenderer pictures(session.GetEngine(), DefaultAssetsDir() + "/sprites", 180, 320);
    ASSERT_TRUE(pictures.Ok()) << pictures.Error();
    pictures.Attach();
    WriteGameScreenshots(session, pictures, config.dataDir);
    ASSERT_TRUE(session.Load()) << session.LoadError();
    const ScriptParseResult script = ParseScript("0.5 key down Space\n0.6 key up Space\n1 quit\n", "shot.txt");
    ASSERT_EQ(script.error, "");
    session.SetScript(script.commands);
    // Time 0.4 lies before the press at 0.5, so no picture may exist yet; the further 1.0 s passes
    // the release at 0.6.
    session.RunSeconds(0.4);
    const std::string shot = config.dataDir + "/SomeLevel6.PNG";
    EXPECT_FALSE(std::filesystem::exists(shot));
    session.RunSeconds(1.0);
    // The PNG signature has one non-text byte before these letters, so index 0 is skipped.
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
}

} // namespace
} // namespace snow::test
