#pragma once

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace snow {

class OffscreenTarget;
class SdlLibrary;
class SdlRenderer;
class TextureCache;

/// Everything needed to draw an engine's frames into memory without a display: the engine draws into it every
/// frame once attached, and its pictures also answer the pointer hit tests.
class OffscreenRenderer {
public:
    /// `spriteDir` holds the SVG files of the engine's sprites.
    OffscreenRenderer(Engine& engine, const std::string& spriteDir, int width = 720, int height = 1280);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    [[nodiscard]] bool Ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& Error() const { return m_error; }

    /// Makes the engine draw through this renderer and hit-test against its pictures.
    void Attach();
    /// Undoes Attach (done by the destructor too).
    void Detach();

    /// Writes the frame just drawn as a PNG and logs where; false (logged) when it cannot.
    bool SaveShot(const std::string& path) const;

    [[nodiscard]] OffscreenTarget& Target() { return *m_target; }
    [[nodiscard]] SdlRenderer& Renderer() { return *m_renderer; }
    [[nodiscard]] TextureCache& Textures() { return *m_textures; }

private:
    Engine& m_engine;
    std::unique_ptr<SdlLibrary> m_library;
    std::unique_ptr<OffscreenTarget> m_target;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<SdlRenderer> m_renderer;
    bool m_attached = false;
    std::string m_error;
};

} // namespace snow
