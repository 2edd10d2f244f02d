#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_session.h"
#include "platform/scene/scene_object.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/sdl/offscreen_target.h"
#include "trace_sinks.h"

namespace snow::test {

inline constexpr int kShotWidth = 720;
inline constexpr int kShotHeight = 1280;

/// The default scene played by a game session, every frame drawn offscreen at the virtual screen's size.
class RenderedGame {
public:
    /// `online`: the house ads load and show. `width`: the pictures' width in pixels (the height keeps 9:16); the
    /// regions below are still given in virtual screen units.
    explicit RenderedGame(bool autoplay = false, bool online = false, int width = kShotWidth)
        : m_width(width), m_height(width * kShotHeight / kShotWidth) {
        SessionConfig config;
        config.trace = &m_trace;
        config.seed = 3;
        config.autoplay = autoplay;
        config.online = online;
        m_session = std::make_unique<GameSession>(config);
        m_loaded = m_session->Load();
        Engine& e = m_session->GetEngine();
        m_pictures = std::make_unique<OffscreenRenderer>(e, e.Config().assetsDir + "/sprites", m_width, m_height);
        m_pictures->Attach();
    }

    [[nodiscard]] bool Ready() const { return m_loaded && m_pictures->Ok(); }
    GameSession& Session() { return *m_session; }
    OffscreenRenderer& Pictures() { return *m_pictures; }
    SceneObject* Find(const std::string& path) { return m_session->GetEngine().GetScene().FindPath(path); }

    /// Draws the frame again without moving time.
    /// A frame of no time, drawn once the pictures queued behind the frames are in: a picture made again at its
    /// drawn size lands whenever its worker is through, so pictures compared across frames must not wait on one.
    void Redraw() {
        m_pictures->Textures().FinishResizes();
        m_session->Frame(0.0f);
    }

    /// The pixels inside an object's rectangle (its size times its world scale), row by row; the whole screen for
    /// an object without a size of its own (a group).
    std::vector<uint32_t> Region(const SceneObject& o) {
        const Vec3 p = o.Position();
        const Vec3 s = o.WorldScale();
        if (o.Size().x <= 0.0f || o.Size().y <= 0.0f) {
            return Pixels(0, 0, kShotWidth, kShotHeight);
        }
        const int w = static_cast<int>(o.Size().x * s.x);
        const int h = static_cast<int>(o.Size().y * s.y);
        return Pixels(static_cast<int>(p.x) + kShotWidth / 2 - w / 2, kShotHeight / 2 - static_cast<int>(p.y) - h / 2, w,
                      h);
    }

    /// The pixels of a rectangle of the virtual screen (centre origin, y up), row by row.
    std::vector<uint32_t> Region(float cx, float cy, float w, float h) {
        return Pixels(static_cast<int>(cx - w / 2) + kShotWidth / 2, kShotHeight / 2 - static_cast<int>(cy + h / 2),
                      static_cast<int>(w), static_cast<int>(h));
    }

    /// How many pixels of the object's rectangle, grown by `grow` on every side, change when its active flag is
    /// flipped (and flipped back).
    size_t ChangedByToggling(SceneObject& o, float grow) {
        const Vec3 p = o.Position();
        const Vec3 s = o.WorldScale();
        return ChangedWhileFlipped(
            o, [&] { return Region(p.x, p.y, o.Size().x * s.x + 2 * grow, o.Size().y * s.y + 2 * grow); });
    }

    /// How many pixels of the object's rectangle change when its active flag is flipped (and flipped back).
    size_t ChangedByToggling(SceneObject& o) {
        return ChangedWhileFlipped(o, [&] { return Region(o); });
    }

    /// Distinct colours on a coarse grid: a blank or one-colour frame has one or two.
    size_t DistinctColours() {
        std::vector<uint32_t> seen;
        for (int y = 0; y < m_height; y += 16) {
            for (int x = 0; x < m_width; x += 16) {
                uint32_t c = m_pictures->Target().PixelAt(x, y);
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                    seen.push_back(c);
                }
            }
        }
        return seen.size();
    }

    /// Every pixel of the last frame, row by row.
    std::vector<uint32_t> Screen() {
        std::vector<uint32_t> out;
        out.reserve(static_cast<size_t>(m_width) * m_height);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                out.push_back(m_pictures->Target().PixelAt(x, y));
            }
        }
        return out;
    }

    void Keep(const std::string& name) {
        const std::string dir = std::string(SNOWLANE_TEST_OUTPUT) + "/screens";
        std::filesystem::create_directories(dir);
        m_pictures->SaveShot(dir + "/" + name + ".png");
    }

private:
    /// The pixels of a rectangle given in virtual screen pixels from the top left, at the pictures' own size.
    std::vector<uint32_t> Pixels(int left, int top, int w, int h) {
        const double k = static_cast<double>(m_width) / kShotWidth;
        const auto at = [k](int v) { return static_cast<int>(std::lround(v * k)); };
        std::vector<uint32_t> out;
        for (int y = std::max(at(top), 0); y < std::min(at(top + h), m_height); ++y) {
            for (int x = std::max(at(left), 0); x < std::min(at(left + w), m_width); ++x) {
                out.push_back(m_pictures->Target().PixelAt(x, y));
            }
        }
        return out;
    }

    template <class Read> size_t ChangedWhileFlipped(SceneObject& o, Read pixels) {
        Redraw();
        const std::vector<uint32_t> before = pixels();
        o.SetActive(!o.ActiveSelf());
        Redraw();
        const std::vector<uint32_t> after = pixels();
        o.SetActive(!o.ActiveSelf());
        Redraw();
        size_t changed = 0;
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            changed += before[i] != after[i] ? 1 : 0;
        }
        return changed;
    }

    int m_width;
    int m_height;
    MemoryTraceSink m_trace;
    std::unique_ptr<GameSession> m_session;
    std::unique_ptr<OffscreenRenderer> m_pictures;
    bool m_loaded = false;
};

/// Drawn where it stands: hiding it changes a good share of its rectangle.
inline void ExpectDrawn(RenderedGame& g, const std::string& path, double share = 0.05) {
    SceneObject* o = g.Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->ActiveInHierarchy()) << path << " should be on show";
    const size_t area = g.Region(*o).size();
    ASSERT_GT(area, 0u) << path << " lies off the screen";
    EXPECT_GT(static_cast<double>(g.ChangedByToggling(*o)), share * static_cast<double>(area))
        << path << " is not drawn at its place";
}

/// Hidden and not drawn: it is inactive, and showing it would change the picture.
inline void ExpectHiddenAndNotDrawn(RenderedGame& g, const std::string& path) {
    SceneObject* o = g.Find(path);
    ASSERT_NE(o, nullptr) << path;
    EXPECT_FALSE(o->ActiveInHierarchy()) << path << " should be hidden";
    EXPECT_GT(g.ChangedByToggling(*o), 100u) << path << " would show if it were not hidden";
}

} // namespace snow::test
