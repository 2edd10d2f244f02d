#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"

struct SDL_Renderer;

namespace snow {

class InputState;
class SdlAudio;
class SdlInput;
class TextureCache;

/// What the window shows while every picture and sound loads: the logo over a progress bar. Drawn with the
/// loading bar's own sprites once they are in, with plain shapes before.
class LoadingScreen {
public:
    LoadingScreen(SDL_Renderer* renderer, TextureCache& textures, const AssetTable& assets);

    /// Loads `sprites`, then every clip through `audio` (none when there is no sound), redrawing the bar as it
    /// goes and keeping the window responsive. False when the player closed the window meanwhile.
    bool Run(SdlAudio* audio, SdlInput& input, const std::vector<Sprite>& sprites);

    /// Draws the screen with the bar filled to `progress` (0..1) and shows it.
    void Draw(float progress);
    [[nodiscard]] int FramesShown() const { return m_frames; }
    /// How many pictures and sounds loaded in how long, for the player's terminal: it is no event of the game,
    /// and its times differ from run to run, so it stays out of the trace that a replay must match.
    [[nodiscard]] const std::string& Summary() const { return m_summary; }

private:
    SDL_Renderer* m_renderer;
    TextureCache& m_textures;
    const AssetTable& m_assets;
    int m_frames = 0;
    std::string m_summary;
};

} // namespace snow
