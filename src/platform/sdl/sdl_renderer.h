#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/ref.h"
#include "platform/sdl/letterbox.h"
#include "platform/view.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace snow {

class Image;
class SpriteRenderer;
class Text;
class TextureCache;

/// Draws the engine's scene, back to front in the engine's draw order, onto whatever `renderer` draws to (a
/// window, or a surface for pictures without a display). The virtual screen is letterboxed into the output.
class SdlRenderer final : public FrameRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, TextureCache& textures);

    void DrawFrame(Engine& engine) override;
    [[nodiscard]] bool OutputSize(int& width, int& height) const override;
    [[nodiscard]] bool ReadRgb(int x, int y, int width, int height, uint8_t* out, int pitch) const override;

    /// Writes what the last frame drew in the virtual screen's area (bars left out) as a PNG; false on failure.
    bool SaveFrame(const std::string& path) const;

    /// The mapping of the last frame drawn.
    [[nodiscard]] const Letterbox& GetLetterbox() const { return m_letterbox; }
    [[nodiscard]] uint64_t FramesDrawn() const { return m_frames; }
    /// Items drawn by the last frame (hidden objects and fully transparent graphics are not counted).
    [[nodiscard]] size_t ItemsDrawn() const { return m_itemsDrawn; }

private:
    struct Quad {
        Vec2 centre;    ///< of the full rectangle, virtual units
        Vec2 size;      ///< of the full rectangle, virtual units, signed (negative flips)
        float rotation; ///< degrees, counter-clockwise
    };

    void DrawImage(const Image& image, const ViewTransform& view);
    void DrawText(const Text& text, const ViewTransform& view);
    void DrawSprite(const SpriteRenderer& sprite, DrawSpace space, const ViewTransform& view);
    /// Draws `texture` (or a plain rectangle when null) over the quad, of which only the share `fill` from the left
    /// is drawn, tinted with `tint`. An `opaque` picture drawn unturned and at full alpha is copied without blending.
    void DrawQuad(SDL_Texture* texture, const Quad& quad, float fill, Color tint, bool opaque = false);

    SDL_Renderer* m_renderer;
    TextureCache& m_textures;
    Letterbox m_letterbox;
    FrameViews m_views;
    std::vector<DrawItem> m_items;
    uint64_t m_frames = 0;
    size_t m_itemsDrawn = 0;
};

} // namespace snow
