#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "platform/ui/input.h"
#include "run_inputs.h"
#include "trace_sinks.h"

namespace snow {

class BootScreen;
class GameSession;
class SoundReader;
class PageServices;
class Scene;
class SdlAudio;
class SdlDevice;
class SdlInput;
class SdlLibrary;
class SdlRenderer;
class SdlWindow;
class TextureCache;
struct WindowSettings;

/// The game in a window: the window, its backends, the loading screen and the session, and the one frame function
/// that drives them all. The desktop calls Frame in a loop of its own; the browser from its animation frames.
class WindowedGame {
public:
    using SteadyClock = std::chrono::steady_clock;

    WindowedGame(const Options& options, SteadyClock::time_point start);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// Opens the window with `settings` (size and renderer from the options) and loads the game. With `bootNow` the
    /// loading screen runs to its end here; otherwise Frame steps it, one frame at a time. Returns the exit code
    /// when the game cannot start (printed already), nothing when it can.
    std::optional<int> Open(WindowSettings settings, bool bootNow);
    /// One frame: input, the game's step, drawing and presenting. False when the game is over: the window was
    /// closed, the script finished or a frame, run or time limit was reached.
    bool Frame();
    /// Ends the session (the recorder, the trace's end, the backends), prints the frame report when asked for and
    /// returns the exit code.
    int Finish();

    /// The display's frame time, and whether the caller must keep to it itself (no vsync to wait on).
    [[nodiscard]] double FrameBudgetMs() const { return m_frameBudgetMs; }
    [[nodiscard]] bool Paces() const { return m_pace; }

    /// Frame times of the windowed loop, for --fps-report.
    struct FrameStats {
        std::vector<double> frameMs;    ///< each frame's own work: input, step, drawing and presenting
        std::vector<double> runFrameMs; ///< the same for the frames in which the bot steered a run
        double loopMs = 0.0;            ///< from the second frame's start to the last one's end
        double firstPresentMs = -1.0;   ///< start to the loading screen's first frame on screen
        double firstGameFrameMs = -1.0; ///< start to the game's first frame on screen
        double titleMs = -1.0;          ///< start to the first frame on screen that shows the title screen
        /// How frames were paced: "vsync", "sleep" (to the display's rate), "none" (--no-vsync) or "browser".
        std::string pacing = "none";

        /// Heap allocations of the game's thread over the run frames, where the benchmark's counter is preloaded.
        bool allocsCounted = false;
        uint64_t runAllocs = 0;
        /// Run frames that allocated at all: the rest are the steady frames, which must not.
        size_t runFramesAllocating = 0;

        /// Frames after the title's first one that took longer than a frame at 60 Hz, and than two, by where they
        /// fell: "closeup" while the camera is zoomed, "decode" when the frame waited on pictures being decoded,
        /// otherwise the screen on top.
        struct Slow {
            std::string where;
            size_t over16 = 0;
            size_t over33 = 0;
        };
        std::vector<Slow> slow;
        size_t framesAfterTitle = 0;
        double worstAfterTitleMs = 0.0;

        void NoteAfterTitle(double ms, const std::string& where);
        void Print(const std::string& renderer) const;
    };
    [[nodiscard]] const FrameStats& Stats() const { return m_stats; }

    /// How many frames of the game (not of the loading screen) have been drawn.
    [[nodiscard]] int64_t GameFrames() const { return m_frames; }
    /// How many pictures the last frame went without, its share of time for making them spent.
    [[nodiscard]] size_t PicturesMissed() const;
    /// The first component of type T in the game's scene, once the loading screen is through; null before.
    template <class T> [[nodiscard]] const T* FindInScene() const {
        return m_session && !m_boot ? SceneOf(*m_session).template FindFirst<T>() : nullptr;
    }

private:
    static Scene& SceneOf(GameSession& session);
    /// What follows the loading screen: the script, the shot handler and the pacing.
    void Started();
    /// Asks for the next sounds, for about `forMs`, when the loading screen did not.
    void AskSounds(double forMs);

    const Options& m_options;
    SteadyClock::time_point m_start;
    RunInputs m_inputs;
    std::unique_ptr<SdlLibrary> m_library;
    std::unique_ptr<SdlWindow> m_window;
    ConsoleLogSink m_console;
    bool m_consoleAdded = false;
    FrameStats m_stats;
    std::unique_ptr<GameSession> m_session;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<BootScreen> m_boot;
    std::unique_ptr<BootScreen> m_cover; ///< the loading screen over the game's first frames, until they are whole
    InputState m_coveredInput;           ///< where input goes while the cover is up: nowhere (kept, not made a frame)
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<SdlAudio> m_audio;
    std::unique_ptr<SdlInput> m_input;
    std::unique_ptr<SdlDevice> m_device;
#ifdef __EMSCRIPTEN__
    std::unique_ptr<PageServices> m_page;
    std::unique_ptr<SoundReader> m_soundReader;
#endif
    bool m_sound = false;
    bool m_soundsBehind = false; ///< the sounds are asked for behind the frames, from m_nextClip on
    size_t m_nextClip = 0;
    int m_code = 0;
    double m_frameBudgetMs = 1000.0 / 60.0;
    bool m_pace = false;
    SteadyClock::time_point m_last;
    SteadyClock::time_point m_loopStart;
    int64_t m_frames = 0;
    uint64_t (*m_mallocCount)() = nullptr; ///< the window benchmark's preloaded counter, where there is one
};

} // namespace snow
