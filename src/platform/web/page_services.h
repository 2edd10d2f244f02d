#pragma once

#include "platform/web/saved_files.h"
#include "platform/web/web_share_sheet.h"

namespace snow {

class Browser;
class Engine;

/// What a game in a browser page puts in place of the desktop's services besides its device (a `WebDevice`), for
/// as long as it lives: the page's share sheet on the engine, and the saves written through to the browser's
/// storage. Made before the scene loads; gone before the engine.
class PageServices {
public:
    PageServices(Engine& engine, Browser& browser);
    ~PageServices();
    PageServices(const PageServices&) = delete;
    PageServices& operator=(const PageServices&) = delete;

private:
    Engine& m_engine;
    WebShareSheet m_share;
    SavedFiles m_saves;
};

} // namespace snow
