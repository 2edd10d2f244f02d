/*
 * Builds a chain of SDL library, memory target, texture cache and renderer, and lends the last two
 * to an engine for drawing and sprite pixels. The constructor stops at the first link that fails
 * and keeps its error, so Ok must hold before the parts are used. Attach hands the engine raw
 * pointers, which Detach takes back; the destructor does that before it frees the parts.
 */
#include "platform/sdl/offscreen_renderer.h"

#include "platform/diagnostics/log.h"
#include "platform/sdl/offscreen_target.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/diagnostics/shown_text.h"

namespace snow {

OffscreenRenderer::OffscreenRenderer(Engine& engine, const std::string& spriteDir, int width, int height)
    : m_engine(engine) {
    m_library = std::make_unique<SdlLibrary>(0u);
    if (!m_library->Ok()) {
        m_error = m_library->Error();
        return;
    }
    m_target = std::make_unique<OffscreenTarget>(width, height);
    if (!m_target->Ok()) {
        m_error = m_target->Error();
        return;
    }
    m_textures = std::make_unique<TextureCache>(m_target->Renderer(), engine.GetAssets(), spriteDir);
    m_renderer = std::make_unique<SdlRenderer>(m_target->Renderer(), *m_textures);
    // The callback holds a bare pointer, so the target must outlive the renderer, as the
    // destructor's order ensures.
    m_renderer->SetOutputSurface([target = m_target.get()] { return target->Surface(); });
}

OffscreenRenderer::~OffscreenRenderer() {
    Detach();
    // Textures go before the renderer that made them, the renderer before the fonts' library.
    m_renderer.reset();
    m_textures.reset();
    m_target.reset();
}

void OffscreenRenderer::Attach() {
    if (!Ok()) {
        return;
    }
    m_engine.SetRenderer(m_renderer.get());
    m_engine.SetSpritePixels(m_textures.get());
    m_attached = true;
}

void OffscreenRenderer::Detach() {
    if (!m_attached) {
        return;
    }
    m_engine.SetRenderer(nullptr);
    m_engine.SetSpritePixels(nullptr);
    m_attached = false;
}

bool OffscreenRenderer::SaveShot(const std::string& path) const {
    // Ok is tested first because a failed constructor leaves m_renderer null.
    if (!Ok() || m_renderer->FramesDrawn() == 0) {
        return false;
    }
    if (!m_renderer->SaveFrame(path)) {
        return false;
    }
    Log::Info("picture of frame " + std::to_string(m_engine.GetClock().frame) + " written to " + ShownText(path));
    return true;
}

} // namespace snow
