/*
 * Checks that pressing the share button saves the next drawn frame as a picture and hands it to
 * the share sheet, or shows a notice with the reason when that fails. A painter stands in for the
 * real renderer and colours each frame by its number, so a saved picture tells which frame was
 * captured. A press only starts the work: tests must step a frame before looking at the shares,
 * the file or a failure notice. The desktop sheet is tested apart, in a full game session.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "game_session.h"
#include "platform/scene/scene_object.h"
#include "platform/services/desktop/share_notice.h"
#include "platform/ui/ui.h"
#include "services/native_share_script.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

/// A screen of 4 x 2 pixels whose colour says which frame drew it last.
class FramePainter final : public FrameRenderer {
public:
    void DrawFrame(Engine& engine) override {
        // The number is cut to a byte to fit the red channel, so it would wrap after 255; these
        // tests run only a few frames.
        m_frame = static_cast<uint8_t>(engine.GetClock().frame);
        const SceneObject* toast = engine.GetScene().FindPath("Notices/Toast");
        // One entry per drawn frame, so the last entry belongs to the latest frame. A missing
        // toast counts as not shown.
        noticeDrawn.push_back(toast && toast->ActiveInHierarchy());
    }
    bool OutputSize(int& width, int& height) const override {
        width = 4;
        height = 2;
        return true;
    }
    bool ReadRgb(int /*x*/, int /*y*/, int width, int height, uint8_t* out, int pitch) const override {
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                // Rows start pitch bytes apart, which may be more than width * 3. With a pitch of
                // 12, pixel 2 of row 1 starts at 12 + 6 = 18.
                uint8_t* p = out + row * pitch + x * 3;
                p[0] = m_frame;
                p[1] = 40;
                p[2] = 200;
            }
        }
        return true;
    }

    /// Frame by frame, whether the notice was on the screen drawn.
    std::vector<bool> noticeDrawn;

private:
    uint8_t m_frame = 0;
};

/// The frame number a saved picture was drawn in, read back from its first pixel (-1: unreadable or wrong size).
int FrameOfPicture(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        return -1;
    }
    // Converting to RGB24 fixes the byte order as red, green, blue, whatever format the image was
    // decoded to.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    int frame = -1;
    if (rgb && rgb->w == 4 && rgb->h == 2) {
        const auto* p = static_cast<const uint8_t*>(rgb->pixels);
        // PNG is lossless, so the painter's constant green and blue must come back exactly; a
        // black or foreign picture gives -1 instead of a false frame number.
        frame = p[1] == 40 && p[2] == 200 ? p[0] : -1;
    }
    SDL_FreeSurface(rgb);
    return frame;
}

// A small scene with a share button and a hidden three-line notice, drawn by the painter. Check
// Loaded() before using the accessors, since they dereference objects that exist only after a
// successful load.
class ShareScene : public HeadlessScene {
public:
    explicit ShareScene(const std::string& cacheDir) : HeadlessScene(Config(cacheDir)) {
        GetEngine().SetRenderer(&painter);
        m_loaded = MustLoad(R"({"scene": "Share", "settings": {"storePageUrl": "https://example.org/store"},
          "objects": [{"name": "ShareButton", "components": [{"type": "NativeShareScript"}]},
            {"name": "Notices", "components": [{"type": "Canvas"}, {"type": "ShareNotice", "toast": "./Toast"}],
             "children": [{"name": "Toast", "active": false, "children": [
               {"name": "Line1", "components": [{"type": "Text"}]}, {"name": "Line2", "components": [{"type": "Text"}]},
               {"name": "Line3", "components": [{"type": "Text"}]}]}]}]})");
        Step();
    }
    // The painter is a member of this class and is destroyed before the base class, so the engine
    // must let go of it first.
    ~ShareScene() { GetEngine().SetRenderer(nullptr); }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    NativeShareScript& Script() { return *Get<NativeShareScript>("ShareButton"); }
    RecordingShareSheet& Sheet() { return GetEngine().GetRecordingShareSheet(); }
    [[nodiscard]] bool NoticeShown() { return Find("Notices/Toast")->ActiveSelf(); }
    std::string NoticeLine(const char* line) { return Get<Text>(std::string("Notices/Toast/") + line)->Value(); }

    FramePainter painter;

private:
    // Static because it runs to build the base class's argument, before this object's own members
    // exist.
    static EngineConfig Config(const std::string& cacheDir) {
        EngineConfig c;
        c.cacheDir = cacheDir;
        return c;
    }
    bool m_loaded = false;
};

// Captures the frame as drawn at its end and shares it with the store link.
TEST(NativeShareScript, SharesTheFrameWithTheStoreLink) {
    const std::string dir = FreshTestDir();
    const std::string file = dir + "/shared img.png";
    ShareScene s(dir);
    ASSERT_TRUE(s.Loaded());
    s.Script().ShareBtnPress();
    EXPECT_TRUE(s.Sheet().shared.empty()) << "nothing before the frame is drawn";
    // Read before stepping, so the frame about to be drawn is the current number plus one.
    const auto pressFrame = static_cast<int>(s.GetEngine().GetClock().frame + 1);
    s.Step();
    EXPECT_EQ(FrameOfPicture(file), pressFrame);
    ASSERT_EQ(s.Sheet().shared.size(), 1u) << "no messaging app: the share sheet only";
    const ShareRequest& r = s.Sheet().shared[0];
    EXPECT_EQ(r.files, std::vector<std::string>{file});
    EXPECT_EQ(r.subject, "MIRO TAK!");
    EXPECT_EQ(r.text, "https://example.org/store");
    EXPECT_EQ(r.targetPackage, "");

    s.Step(3);
    s.Script().ShareBtnPress();
    s.Step();
    // If the first picture came from frame N, three idle steps reach N + 3 and the step after the
    // second press draws N + 4.
    EXPECT_EQ(FrameOfPicture(file), pressFrame + 4) << "a second press overwrites the picture";
    EXPECT_EQ(s.Sheet().shared.size(), 2u);
}

// Sends a second share straight to the messaging app when it is installed.
TEST(NativeShareScript, SecondShareGoesToMessagingApp) {
    const std::string dir = FreshTestDir();
    ShareScene s(dir);
    ASSERT_TRUE(s.Loaded());
    // With the app installed, a single press makes two shares: the general one at index 0 and the
    // one aimed at the app at index 1.
    s.Sheet().installed = {"com.whatsapp"};
    s.Script().ShareBtnPress();
    s.Step();
    ASSERT_EQ(s.Sheet().shared.size(), 2u);
    const ShareRequest& second = s.Sheet().shared[1];
    EXPECT_EQ(second.files, std::vector<std::string>{dir + "/shared img.png"});
    // The targeted share has no subject; the title that was the first share's subject travels as
    // its text, in place of the store link.
    EXPECT_EQ(second.subject, "");
    EXPECT_EQ(second.text, "MIRO TAK!");
    EXPECT_EQ(second.targetPackage, "com.whatsapp");
}

// No messaging app is installed here, so each press accounts for one share. Two shares mean that
// the second press is neither dropped nor merged while the first still waits for its frame.
TEST(NativeShareScript, TwoPressesInOneFrameRunTwoShares) {
    ShareScene s(FreshTestDir());
    ASSERT_TRUE(s.Loaded());
    s.Script().ShareBtnPress();
    s.Script().ShareBtnPress();
    s.Step();
    EXPECT_EQ(s.Sheet().shared.size(), 2u);
}

// Copies the text and names the saved file in a notice for three seconds.
TEST(DesktopShareSheet, CopiesTextAndNamesTheFile) {
    GameSession session(SessionConfig{});
    ASSERT_TRUE(session.Load()) << session.LoadError();
    session.RunFrames(1);
    Engine& engine = session.GetEngine();
    EXPECT_FALSE(engine.GetShareSheet().IsAppInstalled("com.whatsapp"));
    // The path is split for the notice: the file name goes on the first line and its folder,
    // "cache", on the second.
    engine.GetShareSheet().Share(ShareRequest().AddFile("cache/shared img.png").SetText("https://example.org/s"));
    EXPECT_EQ(engine.GetRecordingDevice()->clipboard, "https://example.org/s");
    SceneObject* toast = engine.GetScene().FindPath("Notices/Toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->ActiveSelf()) << "the notice comes at the frame's delivery point";
    session.RunFrames(1);
    ASSERT_TRUE(toast->ActiveSelf());
    auto line = [&](const char* name) { return toast->FindChild(name)->GetComponent<Text>()->Value(); };
    EXPECT_EQ(line("Line1"), "Screenshot saved: shared img.png");
    EXPECT_EQ(line("Line2"), "cache");
    EXPECT_EQ(line("Line3"), "Link copied to the clipboard");
    // The two runs stop on either side of the three-second limit: still up after 2.9 seconds, gone
    // after 3.1.
    session.RunSeconds(2.9);
    EXPECT_TRUE(toast->ActiveSelf());
    session.RunSeconds(0.2);
    EXPECT_FALSE(toast->ActiveSelf());
}

// One way for a share to fail. The name becomes part of the test's name, and the reason is a piece
// of text that must occur in the notice's second line.
struct UnsharedCase {
    const char* name;
    /// Makes the share fail and gives the cache folder the scene starts with.
    std::function<std::string(const std::string& dir)> prepare;
    bool drawn; ///< whether a renderer draws the frames
    const char* reason;
};

class ShareThatCannotBeMade : public testing::TestWithParam<UnsharedCase> {};

// Shares nothing and says why.
TEST_P(ShareThatCannotBeMade, SaysWhy) {
    const UnsharedCase& c = GetParam();
    const std::string dir = FreshTestDir();
    const std::string cache = c.prepare(dir);
    // "skip" is a marker rather than a path, so it must be caught before a scene is built with it
    // as the cache folder.
    if (cache == "skip") {
        GTEST_SKIP() << "permissions do not hold for this user";
    }
    ShareScene s(cache);
    ASSERT_TRUE(s.Loaded());
    if (!c.drawn) {
        // Taken away only after the scene has loaded and run its first frame, so just the frames
        // after the press go undrawn.
        s.GetEngine().SetRenderer(nullptr);
    }
    s.Script().ShareBtnPress();
    s.Step();
    EXPECT_TRUE(s.Sheet().shared.empty()) << "no share of a missing or black picture";
    // In the NothingDrawn case the cache folder is dir itself, so this is exactly where the
    // picture would have been saved.
    EXPECT_FALSE(std::filesystem::exists(dir + "/shared img.png")) << "nothing in the working or test folder";
    ASSERT_TRUE(s.NoticeShown());
    EXPECT_EQ(s.NoticeLine("Line1"), "Screenshot not shared:");
    EXPECT_NE(s.NoticeLine("Line2").find(c.reason), std::string::npos) << s.NoticeLine("Line2");
}

// The empty prefix keeps test names short, as in ShareThatCannotBeMade.SaysWhy/NothingDrawn.
INSTANTIATE_TEST_SUITE_P(
    , ShareThatCannotBeMade,
    testing::Values(
        UnsharedCase{"NoCacheFolder", [](const std::string&) { return std::string(); }, true, "no cache folder"},
        UnsharedCase{"AFileInTheFoldersPlace",
                     [](const std::string& dir) {
                         // The temporary stream closes at the end of the statement, so the file is
                         // on disk before its path is returned.
                         std::ofstream(dir + "/cache") << "not a folder";
                         return dir + "/cache";
                     },
                     true, "cache"},
        UnsharedCase{"ReadOnlyFolder",
                     [](const std::string& dir) {
                         const std::string cache = dir + "/cache";
                         std::filesystem::create_directories(cache);
                         // Read and execute rights keep the folder visible and searchable, so only
                         // writing into it fails. The folder has to be created before its rights
                         // are cut.
                         std::filesystem::permissions(cache, std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_exec);
                         // Root writes anyway: the case says nothing there.
                         return ::geteuid() == 0 ? std::string("skip") : cache;
                     },
                     true, "permission denied"},
        UnsharedCase{"NothingDrawn", [](const std::string& dir) { return dir; }, false, "no picture is drawn"}),
    CaseName{});

TEST(NativeShareScript, ASecondPressWhileTheNoticeIsUpDoesNotCaptureIt) {
    ShareScene s(FreshTestDir());
    ASSERT_TRUE(s.Loaded());
    // The line break separates the notice's lines. Telling does not show the notice by itself; the
    // following step brings it up.
    ShareNotice::Tell("Screenshot saved: shared img.png\nsomewhere");
    s.Step();
    ASSERT_TRUE(s.NoticeShown());
    s.Script().ShareBtnPress();
    // Checked without a step in between: the press itself must hide the notice, because the next
    // step draws the frame that is captured.
    EXPECT_FALSE(s.NoticeShown()) << "gone before the frame to capture is drawn";
    s.Step();
    // Calling back() on an empty vector is undefined, so stop here if no frame was drawn.
    ASSERT_FALSE(s.painter.noticeDrawn.empty());
    EXPECT_FALSE(s.painter.noticeDrawn.back()) << "the captured frame has no notice in it";
    EXPECT_EQ(s.Sheet().shared.size(), 1u);
}

} // namespace
} // namespace snow::test
