// The death close-up as pictures: whatever enters while the camera is zoomed or on its way home (the game-over
// panel, the pause panel, the rate-us popup, the next run) is drawn from its first frame as it is once the camera
// has settled at home.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"
#include "support/rendered_game.h"
#include "visual/camera_zoom.h"

namespace snow::test {
namespace {

// The panels of a run are looked up below this path.
const std::string kRun = "Root/RunScreen";

class CloseUp : public testing::Test {
protected:
    // Brings the game from its start to a run in progress; the waits let each screen settle before
    // a test goes on. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(g.Ready());
        g.Session().RunSeconds(0.5);
        ASSERT_TRUE(g.Session().Call("MenuManager", "PushMenu", "MainMenuScene", true));
        g.Session().RunSeconds(3.0);
    }

    // Calls the ship's death directly, so no test depends on when an obstacle is hit.
    void Wreck() { ASSERT_TRUE(g.Session().Call("ShipCollision", "Dead", "", false)); }

    // The zoom component removes itself once the camera is home, so its presence tells whether the
    // close-up is still going on.
    [[nodiscard]] bool Zoomed() {
        const Camera* camera = g.Session().GetEngine().MainCamera();
        return camera && camera->Object().GetComponent<CameraZoom>() != nullptr;
    }

    /// Steps one frame at a time until `shown` holds; false if it never does within `frames`.
    bool StepUntil(const std::function<bool()>& shown, int frames = 600) {
        // The condition is checked before each step, so the loop stops on the very frame it first
        // holds, and takes no step if it holds already. The check after the loop covers the last
        // frame stepped.
        for (int i = 0; i < frames; ++i) {
            if (shown()) {
                return true;
            }
            g.Session().RunFrames(1);
        }
        return shown();
    }

    bool Shown(const std::string& path) {
        const SceneObject* o = g.Find(path);
        return o && o->ActiveInHierarchy();
    }

    // Pixels come as one flat list, so the width is kept to find the rows again. It is at least 1
    // because the height is found by dividing by it.
    struct Picture {
        std::vector<uint32_t> pixels;
        int width = 1;
    };

    /// The pixels of each object's rectangle, as the last frame drew them.
    std::vector<Picture> Regions(const std::vector<std::string>& paths) {
        std::vector<Picture> out;
        for (const std::string& path : paths) {
            const SceneObject* o = g.Find(path);
            // A missing object fails the test but still adds an empty picture, so that pictures
            // and paths keep the same indices.
            EXPECT_NE(o, nullptr) << path;
            Picture p;
            if (o) {
                p.pixels = g.Region(*o);
                // Cut to a whole number just as Region does, so it matches the row length for an
                // object that has a size and lies wholly on the screen.
                p.width = std::max(1, static_cast<int>(o->Size().x * o->WorldScale().x));
            }
            out.push_back(std::move(p));
        }
        return out;
    }

    /// Steps on until the camera is home and the zoom gone, then draws the frame again.
    void Settle() {
        ASSERT_TRUE(StepUntil([this] { return !Zoomed(); }));
        g.Session().RunFrames(2);
        // Time does not move here, but resized textures still being made are waited for, so the
        // reference picture is the final one.
        g.Redraw();
    }

    /// Each 16 x 16 block of the rectangle within a few levels of the same block once settled: the edges' smoothing
    /// may differ by a pixel, a picture drawn at another size or place differs in whole blocks.
    static void ExpectSame(const std::vector<std::string>& paths, const std::vector<Picture>& first,
                           const std::vector<Picture>& settled) {
        constexpr int kBlock = 16;
        constexpr int kTolerance = 12;
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::vector<uint32_t>& a = first[i].pixels;
            const std::vector<uint32_t>& b = settled[i].pixels;
            ASSERT_FALSE(a.empty()) << paths[i] << " lies off the screen";
            ASSERT_EQ(a.size(), b.size()) << paths[i];
            const int w = first[i].width;
            const int h = static_cast<int>(a.size()) / w;
            int worst = 0;
            int worstX = 0;
            int worstY = 0;
            // Only whole blocks are compared: in a rectangle 100 pixels wide the last block starts
            // at 80 and the remaining 4 columns are left out. A part must measure at least 16
            // pixels each way to be checked at all.
            for (int by = 0; by + kBlock <= h; by += kBlock) {
                for (int bx = 0; bx + kBlock <= w; bx += kBlock) {
                    // Each of the four 8-bit channels is averaged separately, so a change in one
                    // is not hidden by an opposite change in another.
                    for (int shift = 0; shift < 32; shift += 8) {
                        int sum = 0;
                        for (int y = by; y < by + kBlock; ++y) {
                            for (int x = bx; x < bx + kBlock; ++x) {
                                const auto at = static_cast<size_t>(y * w + x);
                                // Differences keep their sign, so lighter and darker pixels within
                                // a block cancel out. This is what lets slightly different edge
                                // smoothing pass.
                                sum += static_cast<int>((a[at] >> shift) & 0xFFu) -
                                       static_cast<int>((b[at] >> shift) & 0xFFu);
                            }
                        }
                        // Whole-number division over 256 pixels: a sum of 3327 gives 12 and
                        // passes, 3328 gives 13 and fails.
                        const int mean = std::abs(sum) / (kBlock * kBlock);
                        // Only the worst block is kept, so a failing part reports one position and
                        // not hundreds.
                        if (mean > worst) {
                            worst = mean;
                            worstX = bx;
                            worstY = by;
                        }
                    }
                }
            }
            EXPECT_LE(worst, kTolerance) << paths[i] << " is drawn otherwise than once the camera is home: the block at "
                                         << worstX << ", " << worstY << " of its rectangle differs by " << worst;
        }
    }

    // Built anew for each test, so a wreck or a pause does not carry over into the next one.
    RenderedGame g;
};

TEST_F(CloseUp, TheGameOverPanelEntersAsItStaysOnceTheCameraIsHome) {
    Wreck();
    ASSERT_TRUE(StepUntil([this] { return Shown(kRun + "/GameOverPopUp"); }));
    ASSERT_TRUE(Zoomed()) << "the panel enters while the camera is still on its way home";
    g.Keep("close-up-game-over-first-frame");
    const std::vector<std::string> parts{kRun + "/GameOverPopUp/Title", kRun + "/GameOverPopUp/Score",
                                         kRun + "/GameOverPopUp/PlayButton", kRun + "/GameOverPopUp/BackButton"};
    // Must be read before Settle, which draws new frames over this one.
    const auto first = Regions(parts);
    Settle();
    g.Keep("close-up-game-over-settled");
    ExpectSame(parts, first, Regions(parts));
}

TEST_F(CloseUp, ThePausePanelDuringTheCloseUpIsTheOneOfARun) {
    // Here the reference is taken first, with the camera at home, and the zoomed pictures are
    // compared against it afterwards.
    const std::vector<std::string> parts{kRun + "/PauseMenu/Title", kRun + "/PauseMenu/ResumeButton",
                                         kRun + "/PauseMenu/ExitButton"};
    ASSERT_TRUE(g.Session().Call("MainMenuScene", "OnPasueMenu", "", false));
    g.Redraw();
    g.Keep("close-up-pause-at-home");
    const auto atHome = Regions(parts);
    // The run has to go on before the wreck, since a paused close-up does not move.
    ASSERT_TRUE(g.Session().Call("MainMenuScene", "OnResumeButtonPress", "", false));
    Wreck();
    // Far enough in for the zoom to have begun, which the next line confirms.
    g.Session().RunSeconds(0.6);
    ASSERT_TRUE(Zoomed());
    ASSERT_TRUE(g.Session().Call("MainMenuScene", "OnPasueMenu", "", false));
    g.Session().RunFrames(1);
    g.Keep("close-up-pause-while-zoomed");
    ExpectSame(parts, Regions(parts), atHome);
    // Longer than a whole move of the camera, so a close-up that ignored the pause would be over
    // by now.
    g.Session().RunSeconds(2.0);
    ASSERT_TRUE(Zoomed()) << "paused, the close-up waits";
    ExpectSame(parts, Regions(parts), atHome);
}

TEST_F(CloseUp, TheRateUsPopupAtGameOverEntersAtItsSize) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    gm->FeedBack = 3; // this game over asks for a rating
    Wreck();
    ASSERT_TRUE(StepUntil([this] { return Shown("Root/RateUsScreen"); }));
    ASSERT_TRUE(Zoomed());
    g.Keep("close-up-rate-us-first-frame");
    // Only parts of the popup are compared, not its whole screen, where the scene behind may
    // differ as the camera moves.
    const std::vector<std::string> parts{"Root/RateUsScreen/Panel", "Root/RateUsScreen/Title"};
    const auto first = Regions(parts);
    Settle();
    g.Keep("close-up-rate-us-settled");
    ExpectSame(parts, first, Regions(parts));
}

TEST_F(CloseUp, AgainWhileTheCameraReturnsStartsTheNextRunAtHome) {
    Wreck();
    ASSERT_TRUE(StepUntil([this] { return Shown(kRun + "/GameOverPopUp"); }));
    // A few frames on, the camera is still returning, so the button is pressed in the middle of
    // the move home.
    g.Session().RunFrames(3);
    ASSERT_TRUE(Zoomed());
    ASSERT_TRUE(g.Session().Call("MainMenuScene", "OnGameOverPlayButtonPress", "", false));
    // One frame is all the restart gets: the zoom must be gone and the camera home at once, not
    // after gliding there.
    g.Session().RunFrames(1);
    ASSERT_TRUE(Shown(kRun + "/HUD"));
    g.Keep("close-up-again-first-frame");
    EXPECT_FALSE(Zoomed());
    const Camera* camera = g.Session().GetEngine().MainCamera();
    ASSERT_NE(camera, nullptr);
    // Compared exactly, since the camera has to be put at home and not merely come close to it.
    EXPECT_EQ(camera->Object().Position(), (Vec3{0, 0, -10}));
    EXPECT_FLOAT_EQ(camera->orthographicSize, kHomeOrthographicSize);
    const std::vector<std::string> parts{kRun + "/HUD/Hearts/Heart1", kRun + "/HUD/Hearts/Heart3", kRun + "/HUD/Coins/Icon"};
    const auto first = Regions(parts);
    // No zoom is left to wait for, so plain running time stands in for Settle before the HUD is
    // read again.
    g.Session().RunSeconds(1.5);
    g.Redraw();
    g.Keep("close-up-again-settled");
    ExpectSame(parts, first, Regions(parts));
}

} // namespace
} // namespace snow::test
