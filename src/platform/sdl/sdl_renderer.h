#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/ref.h"
#include "platform/sdl/baked_copies.h"
#include "platform/sdl/close_up.h"
#include "platform/sdl/letterbox.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/view.h"

struct SDL_Renderer;
struct SDL_Surface;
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
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void DrawFrame(Engine& engine) override;
    [[nodiscard]] bool OutputSize(int& width, int& height) const override;
    [[nodiscard]] bool ReadRgb(int x, int y, int width, int height, uint8_t* out, int pitch) const override;
    void PrefetchPictures(const std::vector<Sprite>& sprites) override;

    /// Writes what the last frame drew in the virtual screen's area (bars left out) as a PNG; false on failure.
    bool SaveFrame(const std::string& path) const;

    /// The mapping of the last frame drawn.
    [[nodiscard]] const Letterbox& GetLetterbox() const { return m_letterbox; }
    [[nodiscard]] uint64_t FramesDrawn() const { return m_frames; }
    /// Items drawn by the last frame (hidden objects, fully transparent graphics and those wholly off the screen are
    /// not counted).
    [[nodiscard]] size_t ItemsDrawn() const { return m_itemsDrawn; }

    /// Whether the unchanging bottom of the picture (the backdrop and whatever lies still on it) is kept as one
    /// picture and copied, instead of being drawn again every frame. On by default; off draws every item plainly.
    void SetKeepStillLayers(bool keep) { m_keepStill = keep; }
    /// How many of the last frame's draw operations came from the kept picture.
    [[nodiscard]] size_t StillOpsReused() const { return m_stillReused; }

    /// Whether a camera close-up on a software renderer draws the world once as the camera at home sees it and
    /// stretches that one picture, instead of stretching every picture of the world on its own. On by default; off
    /// draws every picture through the zoomed camera (tests compare the two).
    void SetComposeCloseUps(bool compose) { m_composeCloseUps = compose; }
    /// Whether the last frame was drawn so.
    [[nodiscard]] bool ComposedCloseUp() const { return m_composed; }

    /// Whether what a draw does to a picture every time, where it holds, is made into a cached picture so that the
    /// draw is a plain blend: a text's colour always; on a software renderer, where they cost several plain blends,
    /// a sprite's tint and a stretch (to a shape its picture is not made in). On by default; off does it all at
    /// every draw.
    void SetBakeCopies(bool bake);
    [[nodiscard]] const BakedCopies& Copies() const { return m_copies; }

    /// Whether, on a software renderer whose output surface it can reach, the plain copies and blends of pictures
    /// onto the output and its translucent rectangles are done by the game's own (vectorised) rows instead of
    /// SDL's blitters, with the same pixels. On by default; off leaves every draw to SDL (tests compare the two).
    void SetDrawDirectly(bool direct) { m_direct = direct; }
    /// How many of the last frame's operations were drawn so.
    [[nodiscard]] size_t DirectOps() const { return m_directOps; }
    /// The surface the software renderer draws its output into, asked once a frame, for drawing into it directly.
    /// Without one, a window's renderer draws into the window's surface; a renderer of a surface needs to be told.
    void SetOutputSurface(std::function<SDL_Surface*()> surface) { m_outputSurface = std::move(surface); }

private:
    /// One SDL drawing call, as decided from an item: frames are compared operation by operation to find what
    /// has stayed the same.
    struct DrawOp {
        enum class Kind : uint8_t { Copy, Fill, TurnedFill };
        Kind kind = Kind::Copy;
        bool blend = true;     ///< false: a plain copy (an opaque picture, unturned, at full alpha)
        bool partial = false;  ///< only `src` of the texture is drawn
        bool still = true;     ///< may be kept across frames (text pictures are remade, so they are not)
        bool camera = false;   ///< seen through the camera (the world), not drawn as the screen
        SDL_Texture* texture = nullptr;
        /// Which picture `texture` is (`TextureCache::PictureSerial`): operations compare alike only for the same
        /// picture, not for a later one made at a freed one's address.
        uint64_t picture = 0;
        int srcW = 0;
        int srcH = 0;
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        float pivotX = 0.0f; ///< half the full rectangle's width: a partly filled one still turns about its centre
        double angle = 0.0;
        int flip = 0;
        uint8_t r = 255;
        uint8_t g = 255;
        uint8_t b = 255;
        uint8_t a = 255;
        bool operator==(const DrawOp&) const = default;
    };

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
    /// A sprite's picture tells the texture cache the size it is drawn at.
    void DrawQuad(SDL_Texture* texture, const Quad& quad, float fill, Color tint, bool opaque = false,
                  Sprite sprite = {});
    void Execute(const DrawOp& op);
    /// The operation drawn into the output surface by the game's own rows; false where it is not one they do (a
    /// turn, a flip, a stretch, a colour tint, a picture whose pixels are out of reach, another target set).
    bool DrawDirectly(const DrawOp& op);
    /// This frame's output surface, where it can be drawn into directly.
    [[nodiscard]] SDL_Surface* DirectTarget() const;
    /// On a software renderer, a stretched copy drawn through a picture kept for stretching; false when it is not
    /// one (turned, flipped, not stretched, partly off the output's top left or larger than the output).
    bool StretchThroughScratch(const DrawOp& op);
    /// The area's clear and background fill, then every operation, with the still bottom taken from the kept
    /// picture where it holds.
    void ExecuteFrame(Color background);
    /// During a close-up: the world's operations at the bottom (up to `homeOps`; before `first` from the kept
    /// picture) drawn into the close-up's picture as the camera sees them at home, and that stretched over the
    /// screen; returns the first operation left to draw.
    size_t ExecuteCloseUp(Color background, size_t first, size_t homeOps);
    /// The kept picture copied over the whole output, the area's clip set again.
    void CopyStill();
    /// An operation of the home picture as the close-up shows it.
    [[nodiscard]] DrawOp ThroughCloseUp(const DrawOp& op) const;
    /// A picture the size of the output (`SDL_TextureAccess` `access`), in the output's own format so that copying it
    /// is plain.
    SDL_Texture* OutputPicture(SDL_Texture*& texture, int& width, int& height, int access);
    /// The clear and background (or, `fromStill`, the kept picture) and operations [from, to) drawn into `texture`,
    /// made the output's size: on the output itself by our rows and copied out where it is in reach, else as SDL's
    /// render target. Returns the picture, or null when it cannot be made.
    SDL_Texture* ComposePicture(SDL_Texture*& texture, int& width, int& height, Color background, bool fromStill,
                                size_t from, size_t to);
    void BuildStillPicture(Color background, size_t count);
    void ClearAndFill(Color background, bool fill);

    /// Whether the operation lies wholly outside the virtual screen's area, so that it would draw nothing.
    [[nodiscard]] bool OffTheArea(const DrawOp& op) const;
    /// Puts a baked copy of a sprite's picture as the operation draws it in its place, where one is kept.
    void BakeCopy(DrawOp& op);
    /// The same for a turned picture: drawn from a copy that holds it turned, unturned.
    void BakeTurn(DrawOp& op);
    /// The operation drawn from a baked copy, unturned and untinted, its w x h pixels at (x, y).
    static void UseCopy(DrawOp& op, const BakedCopies::Copy& baked, float x, float y, int w, int h);

    SDL_Renderer* m_renderer;
    TextureCache& m_textures;
    BakedCopies m_copies;
    bool m_software = false;
    bool m_bakeCopies = true;
    uint32_t m_outputFormat = 0; ///< the pixel format of what the renderer draws to
    Letterbox m_letterbox;
    FrameViews m_views;
    std::vector<DrawItem> m_items;
    std::vector<DrawOp> m_ops;
    std::vector<DrawOp> m_lastOps;
    struct Area {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool operator==(const Area&) const = default;
    };
    Area m_area; ///< the virtual screen's whole pixels in the output
    uint64_t m_frames = 0;
    size_t m_itemsDrawn = 0;

    // The kept picture: the clear, the background fill and the first `m_stillCount` operations, drawn once.
    bool m_keepStill = true;
    SDL_Texture* m_still = nullptr;
    int m_stillW = 0;
    int m_stillH = 0;
    std::vector<DrawOp> m_stillOps;
    Color m_stillBackground{};
    uint64_t m_stillGrownSince = 0; ///< the frame since which a longer still part than the kept one has held
    size_t m_stillReused = 0;

    // The close-up: the world drawn at home into `m_closeUpPicture`, then its part `m_closeUp.src` stretched.
    bool m_composeCloseUps = true;
    bool m_drawingCamera = false; ///< the item being turned into operations is seen through the camera
    CloseUp m_closeUp;
    bool m_composed = false;
    uint64_t m_lastCloseUp = 0; ///< the frame of the last composed close-up
    SDL_Texture* m_closeUpPicture = nullptr;
    int m_closeUpW = 0;
    int m_closeUpH = 0;

    // Drawing into the output surface directly.
    bool m_direct = true;
    std::function<SDL_Surface*()> m_outputSurface;
    SDL_Surface* m_directTarget = nullptr; ///< this frame's, or null
    size_t m_directOps = 0;

    // What a stretched copy is stretched into before it is blended, grown to the largest asked for.
    SDL_Texture* m_scratch = nullptr;
    int m_scratchW = 0;
    int m_scratchH = 0;
};

} // namespace snow
