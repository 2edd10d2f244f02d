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
    m_directTarget = DirectTarget();
    m_directOps = 0;
    ExecuteFrame(background);
    m_directTarget = nullptr;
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

} // namespace snow
