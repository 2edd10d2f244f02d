#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "game_session.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "services/native_share_script.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

/// A screen of 4 x 2 pixels whose colour says which frame drew it last.
class FramePainter final : public FrameRenderer {
public:
    void DrawFrame(Engine& engine) override { m_frame = static_cast<uint8_t>(engine.GetClock().frame); }
    bool OutputSize(int& width, int& height) const override {
        width = 4;
        height = 2;
        return true;
    }
    bool ReadRgb(int /*x*/, int /*y*/, int width, int height, uint8_t* out, int pitch) const override {
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = out + row * pitch + x * 3;
                p[0] = m_frame;
                p[1] = 40;
                p[2] = 200;
            }
        }
        return true;
    }

private:
    uint8_t m_frame = 0;
};

/// The frame number a saved picture was drawn in, read back from its first pixel (-1: unreadable or wrong size).
int FrameOfPicture(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        return -1;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    int frame = -1;
    if (rgb && rgb->w == 4 && rgb->h == 2) {
        const auto* p = static_cast<const uint8_t*>(rgb->pixels);
        frame = p[1] == 40 && p[2] == 200 ? p[0] : -1;
    }
    SDL_FreeSurface(rgb);
    return frame;
}

class ShareScene : public HeadlessScene {
public:
    explicit ShareScene(const std::string& cacheDir) : HeadlessScene(Config(cacheDir)) {
        GetEngine().SetRenderer(&painter);
        m_loaded = MustLoad(R"({"scene": "Share", "settings": {"storePageUrl": "https://example.org/store"},
          "objects": [{"name": "ShareButton", "components": [{"type": "NativeShareScript"}]}]})");
        Step();
    }
    ~ShareScene() { GetEngine().SetRenderer(nullptr); }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    NativeShareScript& Script() { return *Get<NativeShareScript>("ShareButton"); }
    RecordingShareSheet& Sheet() { return GetEngine().GetRecordingShareSheet(); }

    FramePainter painter;

private:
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
    EXPECT_EQ(FrameOfPicture(file), pressFrame + 4) << "a second press overwrites the picture";
    EXPECT_EQ(s.Sheet().shared.size(), 2u);
}

// Sends a second share straight to the messaging app when it is installed.
TEST(NativeShareScript, SecondShareGoesToMessagingApp) {
    const std::string dir = FreshTestDir();
    ShareScene s(dir);
    ASSERT_TRUE(s.Loaded());
    s.Sheet().installed = {"com.whatsapp"};
    s.Script().ShareBtnPress();
    s.Step();
    ASSERT_EQ(s.Sheet().shared.size(), 2u);
    const ShareRequest& second = s.Sheet().shared[1];
    EXPECT_EQ(second.files, std::vector<std::string>{dir + "/shared img.png"});
    EXPECT_EQ(second.subject, "");
    EXPECT_EQ(second.text, "MIRO TAK!");
    EXPECT_EQ(second.targetPackage, "com.whatsapp");
}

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
    session.RunSeconds(2.9);
    EXPECT_TRUE(toast->ActiveSelf());
    session.RunSeconds(0.2);
    EXPECT_FALSE(toast->ActiveSelf());
}

} // namespace
} // namespace snow::test
