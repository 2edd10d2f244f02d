#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace snow {

class AssetTable;
class CurrentEngine;
class Engine;
class SdlAudio;
class SdlInput;
class SdlRenderer;
class SdlWindow;
class TextureCache;

/// The loading screen the window shows while the game loads: the scene `loading.json` of the asset folder, in an
/// engine of its own with its own pictures, so that the game's engine, clock and trace start with the game's first
/// frame whatever the loading took. Make it before the game's scene loads (a new engine resets the game's
/// singletons) and let it go before the game's first frame. Without its scene file the game starts all the same,
/// after one warning naming the file.
class BootScreen {
public:
    BootScreen(SdlWindow& window, const std::string& assetsDir);
    ~BootScreen();
    BootScreen(const BootScreen&) = delete;
    BootScreen& operator=(const BootScreen&) = delete;

    /// Draws a frame with `done` of `total` loaded and puts it on the screen.
    void Show(size_t done, size_t total);
    /// Loads every clip of `game` through `audio` (none when there is no sound), showing the progress and keeping
    /// the window responsive, then shows frames until the loading screen is through (it may ask to stay up a
    /// little). False when the player closed the window meanwhile.
    bool Run(SdlAudio* audio, SdlInput& input, const AssetTable& game);

    enum class Step {
        Loading, ///< sounds are loading
        Waiting, ///< all loaded; the screen stays up a little more
        Done,    ///< through: the game comes next
        Closed,  ///< the player closed the window
    };
    /// One frame of Run, for a loop that is not its own (the browser's): loads sounds for about `budgetMs` (at
    /// least one), keeps the window responsive and draws the screen.
    Step Advance(SdlAudio* audio, SdlInput& input, const AssetTable& game, double budgetMs);

    /// Whether the loading screen is through, or not there at all.
    [[nodiscard]] bool Finished() const;
    /// When its first frame went on the screen, if it showed any.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> FirstShown() const { return m_firstShown; }
    /// How many sounds loaded in how long, for the player's terminal: it is no event of the game, and its times
    /// differ from run to run, so it stays out of the trace that a replay must match.
    [[nodiscard]] const std::string& Summary() const { return m_summary; }

private:
    SdlWindow& m_window;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<SdlRenderer> m_renderer;
    /// Keeps the game's engine the current one outside this screen's own frames.
    std::unique_ptr<CurrentEngine> m_gameCurrent;
    bool m_ok = false;
    bool m_picturesLoaded = false;
    double m_lastShowMs = 0.0;
    size_t m_nextClip = 0;
    double m_loadStartMs = -1.0;
    double m_loadedMs = -1.0;
    std::optional<std::chrono::steady_clock::time_point> m_firstShown;
    std::string m_summary;
};

} // namespace snow
