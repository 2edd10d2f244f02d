#pragma once

#include <string>

#include "platform/web/saved_files.h"
#include "platform/web/web_device.h"
#include "platform/web/web_share_sheet.h"

namespace snow {

class Browser;
class Engine;
class SdlRenderer;

/// What a game in a browser page puts in place of the desktop's services, for as long as it lives: the page's
/// device and share sheet on the engine, and the saves written through to the browser's storage. Made once the
/// renderer is there and before the scene loads; gone before the engine.
class PageServices {
public:
    PageServices(Engine& engine, std::string dataDir, const SdlRenderer& renderer, Browser& browser);
    ~PageServices();
    PageServices(const PageServices&) = delete;
    PageServices& operator=(const PageServices&) = delete;

    [[nodiscard]] WebDevice& Device() { return m_device; }

private:
    Engine& m_engine;
    WebDevice m_device;
    WebShareSheet m_share;
    SavedFiles m_saves;
};

} // namespace snow
