#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/sdl/texture_cache.h"
#include "platform/ui/ui.h"

namespace snow {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Glyphs made in their colour are left only their alpha to apply; white ones take the colour too.
Color GlyphTint(Color colour, bool baked, float alpha) {
    return baked ? Color{1.0f, 1.0f, 1.0f, alpha} : Color{colour.r, colour.g, colour.b, alpha};
}

// Bars beside the virtual screen when the window's shape differs from it.
constexpr SDL_Color kBarColor{12, 18, 28, 255};

// Where there is no camera: the sky colour a camera starts with.
constexpr Color kNoCameraBackground{0.85f, 0.93f, 1.0f, 1.0f};

// What a software renderer draws into: a window's surface has the display's format (on X11 most often 32-bit RGB
// without alpha), a picture drawn offscreen ARGB. A picture kept in that same format is copied plainly.
Uint32 OutputFormatOf(SDL_Renderer* renderer, bool software) {
    if (software) {
        if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
            const Uint32 format = SDL_GetWindowPixelFormat(window);
            if (format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(format) &&
                !SDL_ISPIXELFORMAT_INDEXED(format) && SDL_BYTESPERPIXEL(format) == 4) {
                return format;
            }
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, TextureCache& textures)
    : m_renderer(renderer), m_textures(textures), m_copies(renderer) {
    SDL_RendererInfo info{};
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_outputFormat = OutputFormatOf(renderer, m_software);
    m_items.reserve(512);
    m_ops.reserve(512);
    m_lastOps.reserve(512);
    m_stillOps.reserve(512);
}

SdlRenderer::~SdlRenderer() {
    if (m_still) {
        SDL_DestroyTexture(m_still);
    }
    if (m_closeUpPicture) {
        SDL_DestroyTexture(m_closeUpPicture);
    }
    if (m_scratch) {
        SDL_DestroyTexture(m_scratch);
    }
}

void SdlRenderer::DrawFrame(Engine& engine) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    m_letterbox = Letterbox(static_cast<float>(outW), static_cast<float>(outH));

    const Camera* camera = engine.MainCamera();
    const Color background = camera ? camera->background : kNoCameraBackground;
    m_views = FrameViews::Through(camera);
    // Whole pixels, so that nothing spills a fraction of a pixel into the bars.
    m_area = {static_cast<int>(std::lround(m_letterbox.Left())), static_cast<int>(std::lround(m_letterbox.Top())),
              static_cast<int>(std::lround(m_letterbox.Width())),
              static_cast<int>(std::lround(m_letterbox.Height()))};
    // A software renderer stretches a picture into a new one at every draw: in a close-up the world is drawn as
    // the camera at home sees it (the same operations as before the zoom, so the kept still picture holds too)
    // and only that one picture is stretched.
    m_closeUp = m_composeCloseUps && m_software
                    ? CloseUp::Of(m_views, m_letterbox, m_area.x, m_area.y, m_area.w, m_area.h)
                    : CloseUp{};
    if (m_closeUp.on) {
        const FrameViews home = FrameViews::Through(nullptr);
        m_views.world = home.world;
        m_views.worldCanvas = home.worldCanvas;
    }

    BuildDrawList(engine.GetScene(), m_items);
    auto makeOps = [&] {
        m_itemsDrawn = 0;
        m_ops.clear();
        for (const DrawItem& item : m_items) {
            const ViewTransform& view = m_views.Of(item.space);
            m_drawingCamera = item.space != DrawSpace::ScreenCanvas;
            switch (item.kind) {
            case DrawItem::Kind::Image:
                DrawImage(*static_cast<const Image*>(item.component), view);
                break;
            case DrawItem::Kind::Text:
                DrawText(*static_cast<const Text*>(item.component), view);
                break;
            case DrawItem::Kind::Sprite:
                DrawSprite(*static_cast<const SpriteRenderer*>(item.component), item.space, view);
                break;
            }
        }
    };
    // Pictures that are not in (a screen shown for the first time, or coming back after its pictures were let go)
    // are noted on a first pass and loaded together on every core, so that the frame waits for the slowest of
    // them, not for their sum; in a window, only for as long as the frame may wait, and what is not in by then is
    // drawn as missing, noted again and left to come in behind the frames.
    const bool gather = !m_textures.DefersMissing();
    m_textures.SetDeferMissing(true);
    makeOps();
    if (gather) {
        if (!m_textures.HasMissing()) {
            m_textures.SetDeferMissing(false);
        } else if (m_textures.LoadMissing()) {
            m_textures.SetDeferMissing(false);
            makeOps();
        } else {
            makeOps();
            m_textures.SetDeferMissing(false);
            m_textures.TakeMissing();
        }
    }
    ExecuteFrame(background);
    // The close-up's picture is a screenful: let go a while after the close-up, as a run has one only at its end.
    constexpr uint64_t kCloseUpKeepFrames = 120;
    if (m_composed) {
        m_lastCloseUp = m_frames;
    } else if (m_closeUpPicture && m_frames - m_lastCloseUp > kCloseUpKeepFrames) {
        SDL_DestroyTexture(m_closeUpPicture);
        m_closeUpPicture = nullptr;
    }
    m_lastOps = m_ops;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_textures.EndFrame();
    m_copies.EndFrame();
    ++m_frames;
}

void SdlRenderer::PrefetchPictures(const std::vector<Sprite>& sprites) {
    m_textures.Prefetch(sprites);
}

void SdlRenderer::SetBakeCopies(bool bake) {
    m_bakeCopies = bake;
    m_textures.SetBakeTints(bake);
}

void SdlRenderer::ClearAndFill(Color background, bool fill) {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, kBarColor.r, kBarColor.g, kBarColor.b, kBarColor.a);
    SDL_RenderClear(m_renderer);
    const SDL_Rect area{m_area.x, m_area.y, m_area.w, m_area.h};
    SDL_RenderSetClipRect(m_renderer, &area);
    if (fill) {
        SDL_SetRenderDrawColor(m_renderer, Channel(background.r), Channel(background.g), Channel(background.b), 255);
        SDL_RenderFillRect(m_renderer, &area);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::ExecuteFrame(Color background) {
    m_stillReused = 0;
    m_composed = false;
    size_t first = 0;
    // In a close-up, only the world's operations at the bottom are drawn into the home picture.
    size_t homeOps = m_ops.size();
    if (m_closeUp.on) {
        homeOps = 0;
        while (homeOps < m_ops.size() && m_ops[homeOps].camera) {
            ++homeOps;
        }
    }
    if (m_keepStill) {
        // The longest run of operations from the bottom that the last frame drew alike.
        size_t same = 0;
        while (same < homeOps && same < m_lastOps.size() && m_ops[same].still && m_ops[same] == m_lastOps[same]) {
            ++same;
        }
        const bool kept = m_still && !m_stillOps.empty() && m_stillOps.size() <= homeOps &&
                          std::equal(m_stillOps.begin(), m_stillOps.end(), m_ops.begin()) &&
                          m_stillBackground == background;
        // Worth keeping once the still part covers about a screen's worth of pixels; a kept picture that is
        // outgrown by a longer still part is made again once that has held for two seconds: what lies just above
        // the still part (the vehicle between two lane changes) would otherwise be taken in, and its next change
        // cost making the picture twice.
        double covered = 0.0;
        for (size_t i = 0; i < same; ++i) {
            covered += static_cast<double>(m_ops[i].w) * static_cast<double>(m_ops[i].h);
        }
        const bool worth = covered >= 0.75 * static_cast<double>(m_area.w) * static_cast<double>(m_area.h);
        constexpr uint64_t kGrowFrames = 120;
        if (!(kept && same > m_stillOps.size())) {
            m_stillGrownSince = m_frames;
        }
        const bool grown = kept && same > m_stillOps.size() && m_frames - m_stillGrownSince >= kGrowFrames;
        if (worth && (!kept || grown)) {
            BuildStillPicture(background, same);
        } else if (!kept) {
            m_stillOps.clear();
        }
        if (!m_stillOps.empty()) {
            if (!m_closeUp.on) {
                CopyStill();
            }
            first = m_stillOps.size();
            m_stillReused = first;
        }
    }
    if (m_closeUp.on) {
        const size_t left = ExecuteCloseUp(background, first, homeOps);
        for (size_t i = left; i < m_ops.size(); ++i) {
            Execute(m_ops[i].camera ? ThroughCloseUp(m_ops[i]) : m_ops[i]);
        }
        return;
    }
    if (first == 0) {
        // An opaque picture over the whole area hides the background fill.
        const bool covered = !m_ops.empty() && m_ops[0].kind == DrawOp::Kind::Copy && !m_ops[0].blend &&
                             !m_ops[0].partial && m_ops[0].x <= static_cast<float>(m_area.x) &&
                             m_ops[0].y <= static_cast<float>(m_area.y) &&
                             m_ops[0].x + m_ops[0].w >= static_cast<float>(m_area.x + m_area.w) &&
                             m_ops[0].y + m_ops[0].h >= static_cast<float>(m_area.y + m_area.h);
        ClearAndFill(background, !covered);
    }
    for (size_t i = first; i < m_ops.size(); ++i) {
        Execute(m_ops[i]);
    }
}

void SdlRenderer::CopyStill() {
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetTextureBlendMode(m_still, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_still, nullptr, nullptr);
    const SDL_Rect area{m_area.x, m_area.y, m_area.w, m_area.h};
    SDL_RenderSetClipRect(m_renderer, &area);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

size_t SdlRenderer::ExecuteCloseUp(Color background, size_t first, size_t homeOps) {
    const SDL_Rect src{m_closeUp.srcX, m_closeUp.srcY, m_closeUp.srcW, m_closeUp.srcH};
    const SDL_Rect dst{m_closeUp.dstX, m_closeUp.dstY, m_closeUp.dstW, m_closeUp.dstH};
    SDL_Texture* picture = homeOps > 0 ? OutputPicture(m_closeUpPicture, m_closeUpW, m_closeUpH) : nullptr;
    if (!picture || SDL_SetRenderTarget(m_renderer, picture) != 0) {
        // Nothing to draw into: the kept picture is stretched, and every other operation on its own.
        ClearAndFill(background, true);
        if (first > 0) {
            SDL_SetTextureBlendMode(m_still, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(m_renderer, m_still, &src, &dst);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
        return first;
    }
    if (first > 0) {
        CopyStill();
    } else {
        ClearAndFill(background, true);
    }
    for (size_t i = first; i < homeOps; ++i) {
        Execute(m_ops[i]);
    }
    SDL_SetRenderTarget(m_renderer, nullptr);
    m_composed = true;
    // The stretched picture covers the area; only bars beside it need clearing.
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if (m_area.x > 0 || m_area.y > 0 || m_area.w < outW || m_area.h < outH) {
        ClearAndFill(background, false);
    }
    SDL_RenderSetClipRect(m_renderer, &dst);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, picture, &src, &dst);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return homeOps;
}

SdlRenderer::DrawOp SdlRenderer::ThroughCloseUp(const DrawOp& op) const {
    DrawOp out = op;
    const Vec2 at = m_closeUp.Map({op.x, op.y});
    out.x = at.x;
    out.y = at.y;
    out.w = op.w * m_closeUp.ScaleX();
    out.h = op.h * m_closeUp.ScaleY();
    out.pivotX = op.pivotX * m_closeUp.ScaleX();
    return out;
}

SDL_Texture* SdlRenderer::OutputPicture(SDL_Texture*& texture, int& width, int& height) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if (!texture || width != outW || height != outH) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        texture = SDL_CreateTexture(m_renderer, m_outputFormat, SDL_TEXTUREACCESS_TARGET, outW, outH);
        if (texture) {
            // A close-up stretches it: smoothly, as the pictures it holds would have been.
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        }
        width = outW;
        height = outH;
    }
    return texture;
}

void SdlRenderer::BuildStillPicture(Color background, size_t count) {
    OutputPicture(m_still, m_stillW, m_stillH);
    m_stillOps.clear();
    if (!m_still || SDL_SetRenderTarget(m_renderer, m_still) != 0) {
        return; // no render targets here: every frame is drawn plainly
    }
    ClearAndFill(background, true);
    for (size_t i = 0; i < count; ++i) {
        Execute(m_ops[i]);
    }
    SDL_SetRenderTarget(m_renderer, nullptr);
    m_stillOps.assign(m_ops.begin(), m_ops.begin() + static_cast<ptrdiff_t>(count));
    m_stillBackground = background;
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Quad& quad, float fill, Color tint, bool opaque, Sprite sprite) {
    fill = std::min(fill, 1.0f);
    if (fill <= 0.0f || tint.a <= 0.0f || quad.size.x == 0.0f || quad.size.y == 0.0f) {
        return;
    }
    const float s = m_letterbox.Scale();
    const Vec2 c = m_letterbox.ToOutput(quad.centre);
    const float w = std::fabs(quad.size.x) * s;
    const float h = std::fabs(quad.size.y) * s;
    DrawOp op;
    op.camera = m_drawingCamera;
    op.x = c.x - w * 0.5f;
    op.y = c.y - h * 0.5f;
    op.w = w * fill;
    op.h = h;
    op.pivotX = w * 0.5f;
    // Virtual angles turn counter-clockwise with y up; SDL's turn clockwise with y down.
    op.angle = -static_cast<double>(quad.rotation);
    op.r = Channel(tint.r);
    op.g = Channel(tint.g);
    op.b = Channel(tint.b);
    op.a = Channel(tint.a);
    if (texture) {
        op.kind = DrawOp::Kind::Copy;
        op.texture = texture;
        op.picture = sprite.IsNone() ? 0 : m_textures.PictureSerial(sprite);
        // Blending a full-screen picture costs a software renderer several times a plain copy.
        op.blend = !(opaque && op.angle == 0.0 && op.a == 255);
        int tw = 0;
        int th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        op.partial = fill < 1.0f;
        op.srcW = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
        op.srcH = th;
        const int pixelW = static_cast<int>(std::lround(w));
        const int pixelH = static_cast<int>(std::lround(h));
        if (!sprite.IsNone()) {
            m_textures.NoteDrawnSize(sprite, pixelW, pixelH);
        }
        if (op.angle == 0.0 && tw == pixelW && th == pixelH) {
            // A picture made at its drawn size lands on whole pixels, so that it is copied, not resampled.
            op.x = std::round(op.x);
            op.y = std::round(op.y);
            op.w = static_cast<float>(op.srcW);
            op.h = static_cast<float>(op.srcH);
        }
        if (quad.size.x < 0.0f) {
            op.flip |= SDL_FLIP_HORIZONTAL;
        }
        if (quad.size.y < 0.0f) {
            op.flip |= SDL_FLIP_VERTICAL;
        }
    } else {
        op.kind = op.angle == 0.0 ? DrawOp::Kind::Fill : DrawOp::Kind::TurnedFill;
    }
    // Off the screen (a hurdle waiting above it) it draws nothing, and left out it cannot break the still run of
    // operations at the bottom of the frame when its picture changes.
    if (OffTheArea(op)) {
        return;
    }
    ++m_itemsDrawn;
    // Text pictures bake their own colour.
    if (!sprite.IsNone()) {
        BakeCopy(op);
    }
    m_ops.push_back(op);
}

bool SdlRenderer::OffTheArea(const DrawOp& op) const {
    float left = op.x;
    float top = op.y;
    float right = op.x + op.w;
    float bottom = op.y + op.h;
    if (op.angle != 0.0) {
        // Turned about its pivot: a circle through the rectangle's farthest corner holds it.
        const float cx = op.x + op.pivotX;
        const float cy = op.y + op.h * 0.5f;
        const float rx = std::max(op.pivotX, op.w - op.pivotX);
        const float r = std::sqrt(rx * rx + op.h * op.h * 0.25f);
        left = cx - r;
        right = cx + r;
        top = cy - r;
        bottom = cy + r;
    }
    return right <= static_cast<float>(m_area.x) || bottom <= static_cast<float>(m_area.y) ||
           left >= static_cast<float>(m_area.x + m_area.w) || top >= static_cast<float>(m_area.y + m_area.h);
}

void SdlRenderer::BakeCopy(DrawOp& op) {
    if (!m_bakeCopies || !m_software || op.kind != DrawOp::Kind::Copy || !op.blend || op.partial) {
        return;
    }
    if (op.angle != 0.0) {
        BakeTurn(op);
        return;
    }
    if (op.flip != 0) {
        return;
    }
    // The software renderer draws at whole pixels, cutting a rectangle's fractions off; the copy covers the same.
    const int w = static_cast<int>(op.w);
    const int h = static_cast<int>(op.h);
    const bool tinted = op.r != 255 || op.g != 255 || op.b != 255 || op.a != 255;
    const bool scaled = w != op.srcW || h != op.srcH;
    // Cut by the screen's edge, SDL would stretch only the part shown, so that a copy would not be alike there.
    const bool inside = op.x >= static_cast<float>(m_area.x) && op.y >= static_cast<float>(m_area.y) &&
                        op.x + static_cast<float>(w) <= static_cast<float>(m_area.x + m_area.w) &&
                        op.y + static_cast<float>(h) <= static_cast<float>(m_area.y + m_area.h);
    if (scaled ? !inside : !tinted) {
        return;
    }
    const BakedCopies::Copy baked = m_copies.Find(op.texture, op.picture, w, h, {op.r, op.g, op.b, op.a}, scaled);
    if (!baked.texture) {
        return;
    }
    UseCopy(op, baked, op.x, op.y, w, h);
}

void SdlRenderer::UseCopy(DrawOp& op, const BakedCopies::Copy& baked, float x, float y, int w, int h) {
    op.texture = baked.texture;
    op.picture = baked.serial;
    op.srcW = w;
    op.srcH = h;
    op.x = x;
    op.y = y;
    op.w = static_cast<float>(w);
    op.h = static_cast<float>(h);
    op.pivotX = op.w * 0.5f;
    op.angle = 0.0;
    op.flip = 0;
    op.r = op.g = op.b = op.a = 255;
}

void SdlRenderer::BakeTurn(DrawOp& op) {
    // The software renderer turns a picture at whole pixels: the rectangle's corner and size are cut to whole
    // ones, and only the pivot keeps its fraction. So the turned picture is the same wherever it stands, shifted
    // by whole pixels, and one copy serves a picture that moves as long as its size, pivot, turn and tint hold. It
    // holds the turned picture about the pivot, with pixels to spare for the turn's rounding.
    const int x = static_cast<int>(std::floor(op.x));
    const int y = static_cast<int>(std::floor(op.y));
    const float w = std::floor(op.w);
    const float h = std::floor(op.h);
    // The turned rectangle's corners about the pivot bound the copy.
    const float px = static_cast<float>(static_cast<int>(op.pivotX));
    const float py = static_cast<float>(static_cast<int>(h * 0.5f));
    const float rad = static_cast<float>(op.angle) * (kPi / 180.0f);
    const float cs = std::fabs(std::cos(rad));
    const float sn = std::fabs(std::sin(rad));
    const float rx = std::max(px, w - px);
    const float ry = std::max(py, h - py);
    constexpr int kSpare = 2;
    const int reachX = static_cast<int>(std::ceil(rx * cs + ry * sn)) + kSpare;
    const int reachY = static_cast<int>(std::ceil(rx * sn + ry * cs)) + kSpare;
    const int left = x + static_cast<int>(px) - reachX;
    const int top = y + static_cast<int>(py) - reachY;
    const int sideX = 2 * reachX + 1;
    const int sideY = 2 * reachY + 1;
    // Cut by the screen's edge, SDL would turn only the part shown.
    if (left < m_area.x || top < m_area.y || left + sideX > m_area.x + m_area.w || top + sideY > m_area.y + m_area.h) {
        return;
    }
    const BakedCopies::Turn turn{op.angle, op.flip, static_cast<float>(x - left), static_cast<float>(y - top), w, h,
                                 op.pivotX};
    const BakedCopies::Copy baked =
        m_copies.Find(op.texture, op.picture, sideX, sideY, {op.r, op.g, op.b, op.a}, false, &turn);
    if (!baked.texture) {
        return;
    }
    UseCopy(op, baked, static_cast<float>(left), static_cast<float>(top), sideX, sideY);
}

bool SdlRenderer::StretchThroughScratch(const DrawOp& op) {
    if (!m_software || op.angle != 0.0 || op.flip != 0 || op.x < 0.0f || op.y < 0.0f) {
        return false;
    }
    // As SDL takes a rectangle to draw at: each of its numbers cut to a whole one.
    const SDL_Rect at{static_cast<int>(op.x), static_cast<int>(op.y), static_cast<int>(op.w), static_cast<int>(op.h)};
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    if ((at.w == op.srcW && at.h == op.srcH) || at.w <= 0 || at.h <= 0 ||
        static_cast<int64_t>(at.w) * at.h > static_cast<int64_t>(outW) * outH) {
        return false; // not stretched, or larger than the screen (SDL then makes its own picture)
    }
    if (!m_scratch || m_scratchW < at.w || m_scratchH < at.h) {
        if (m_scratch) {
            SDL_DestroyTexture(m_scratch);
        }
        m_scratchW = std::max(m_scratchW, at.w);
        m_scratchH = std::max(m_scratchH, at.h);
        m_scratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_scratchW,
                                      m_scratchH);
        if (!m_scratch) {
            m_scratchW = 0;
            m_scratchH = 0;
            return false;
        }
    }
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(m_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE;
    if (SDL_SetRenderTarget(m_renderer, m_scratch) != 0) {
        return false;
    }
    // What SDL does for a stretched draw, into a picture kept for it rather than a new one each time: the stretch
    // alone first, then that blended with the draw's tint.
    const SDL_Rect src{0, 0, op.srcW, op.srcH};
    const SDL_Rect into{0, 0, at.w, at.h};
    SDL_SetTextureColorMod(op.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(op.texture, 255);
    SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, op.texture, op.partial ? &src : nullptr, &into);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
    SDL_SetTextureColorMod(m_scratch, op.r, op.g, op.b);
    SDL_SetTextureAlphaMod(m_scratch, op.a);
    SDL_SetTextureBlendMode(m_scratch, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_scratch, &into, &at);
    return true;
}

void SdlRenderer::Execute(const DrawOp& op) {
    const SDL_FRect dst{op.x, op.y, op.w, op.h};
    if (op.kind == DrawOp::Kind::Copy) {
        SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
        SDL_SetTextureAlphaMod(op.texture, op.a);
        SDL_SetTextureBlendMode(op.texture, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        const SDL_Rect src{0, 0, op.srcW, op.srcH};
        const SDL_FPoint pivot{op.pivotX, op.h * 0.5f};
        if (StretchThroughScratch(op)) {
            return;
        }
        SDL_RenderCopyExF(m_renderer, op.texture, op.partial ? &src : nullptr, &dst, op.angle, &pivot,
                          static_cast<SDL_RendererFlip>(op.flip));
        return;
    }
    if (op.kind == DrawOp::Kind::Fill) {
        SDL_SetRenderDrawColor(m_renderer, op.r, op.g, op.b, op.a);
        SDL_RenderFillRectF(m_renderer, &dst);
        return;
    }
    const SDL_Color colour{op.r, op.g, op.b, op.a};
    const float rad = static_cast<float>(op.angle) * (kPi / 180.0f);
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    const float cx = op.x + op.pivotX;
    const float cy = op.y + op.h * 0.5f;
    const float corners[4][2] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] - cx;
        const float dy = corners[i][1] - cy;
        v[i].position = {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
        v[i].color = colour;
        v[i].tex_coord = {0.0f, 0.0f};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, nullptr, v, 4, kIndices, 6);
}

void SdlRenderer::DrawImage(const Image& image, const ViewTransform& view) {
    const SceneObject& o = image.Object();
    Color tint = image.color;
    tint.a = image.DrawnAlpha();
    if (const auto* button = o.GetComponent<Button>()) {
        if (!button->IsEnabled() || !button->interactable) {
            tint = Multiply(tint, button->disabledColor);
        } else if (button->IsPressed()) {
            tint = Multiply(tint, button->pressedColor);
        } else {
            tint = Multiply(tint, button->normalColor);
        }
    }
    if (tint.a <= 0.0f) {
        return;
    }
    SDL_Texture* texture = nullptr;
    if (!image.sprite.IsNone()) {
        texture = m_textures.SpriteTexture(image.sprite);
        if (!texture) {
            return; // its picture failed to load; that was logged once
        }
    }
    const Vec3 p = o.Position();
    const Vec3 scale = o.WorldScale();
    const Vec2 size = o.Size();
    Quad q{
        view.ToScreen({p.x, p.y}), {size.x * scale.x * view.scale, size.y * scale.y * view.scale}, o.WorldRotationZ()};
    if (texture && image.preserveAspect) {
        // The picture's own shape, whatever size its texture was made at.
        const Vec2 own = m_textures.PictureSize(image.sprite);
        if (own.x > 0.0f && own.y > 0.0f) {
            const float fit = std::min(std::fabs(q.size.x) / own.x, std::fabs(q.size.y) / own.y);
            q.size = {std::copysign(own.x * fit, q.size.x), std::copysign(own.y * fit, q.size.y)};
        }
    }
    DrawQuad(texture, q, image.fillAmount, tint, texture && m_textures.IsOpaque(image.sprite), image.sprite);
}

void SdlRenderer::DrawText(const Text& text, const ViewTransform& view) {
    const float alpha = text.DrawnAlpha();
    if (alpha <= 0.0f) {
        return;
    }
    const SceneObject& o = text.Object();
    const Vec2 size = o.Size();
    const int wrap = text.shrinkToFit ? 0 : std::max(0, static_cast<int>(size.x));
    const TextureCache::TextPicture* pic = m_textures.TextFor(text, wrap, m_letterbox.Scale());
    if (!pic) {
        return;
    }
    const Vec3 p = o.Position();
    const Vec3 worldScale = o.WorldScale();
    const Vec3 scale{worldScale.x * view.scale, worldScale.y * view.scale, worldScale.z};
    // The picture's size in the object's own units: a text that shrinks to fit is drawn smaller, never wrapped.
    float fit = 1.0f;
    if (text.shrinkToFit && pic->width > 0 && pic->height > 0) {
        fit = std::min({1.0f, size.x / static_cast<float>(pic->width), size.y / static_cast<float>(pic->height)});
    }
    const float w = static_cast<float>(pic->width) * fit;
    const float h = static_cast<float>(pic->height) * fit;
    const float rotation = o.WorldRotationZ();
    // Placed within the object's rectangle in its own frame, then turned with it.
    float localX = 0.0f;
    if (text.alignment == TextAlign::Left) {
        localX = (w - size.x) * 0.5f;
    } else if (text.alignment == TextAlign::Right) {
        localX = (size.x - w) * 0.5f;
    }
    const float rad = Radians(rotation);
    const Vec2 offset{localX * scale.x * std::cos(rad), localX * scale.x * std::sin(rad)};
    const Vec2 centre = view.ToScreen({p.x, p.y});
    const Vec2 placed{centre.x + offset.x, centre.y + offset.y};
    // Text pictures are made again when their text changes, perhaps at a freed one's address: never kept.
    const size_t firstOp = m_ops.size();
    if (pic->outline) {
        const float grow = static_cast<float>(2 * pic->outlineWidth) * fit;
        const Quad ring{placed, {(w + grow) * scale.x, (h + grow) * scale.y}, rotation};
        DrawQuad(pic->outline, ring, 1.0f, GlyphTint(text.outlineColor, pic->baked, text.outlineColor.a * alpha));
    }
    const Quad q{placed, {w * scale.x, h * scale.y}, rotation};
    DrawQuad(pic->fill, q, 1.0f, GlyphTint(text.color, pic->baked, alpha));
    for (size_t i = firstOp; i < m_ops.size(); ++i) {
        m_ops[i].still = false;
    }
}

void SdlRenderer::DrawSprite(const SpriteRenderer& sprite, DrawSpace space, const ViewTransform& view) {
    if (sprite.sprite.IsNone() || sprite.color.a <= 0.0f) {
        return;
    }
    SDL_Texture* texture = m_textures.SpriteTexture(sprite.sprite);
    if (!texture) {
        return;
    }
    // The picture's native size, whatever size its texture was made at.
    Vec2 px = m_textures.Assets().NativeSize(sprite.sprite);
    if (px.x <= 0.0f || px.y <= 0.0f) {
        px = m_textures.PictureSize(sprite.sprite);
    }
    const SceneObject& o = sprite.Object();
    const Vec3 scale = o.WorldScale();
    const Vec3 p = o.Position();
    // Canvas units are pixels; a world unit is a hundred of them.
    const float k = view.scale / (space == DrawSpace::World ? kPixelsPerUnit : 1.0f);
    Quad q{view.ToScreen({p.x, p.y}), {px.x * scale.x * k, px.y * scale.y * k}, o.WorldRotationZ()};
    if (sprite.flipX) {
        q.size.x = -q.size.x;
    }
    DrawQuad(texture, q, 1.0f, sprite.color, m_textures.IsOpaque(sprite.sprite), sprite.sprite);
}

} // namespace snow
