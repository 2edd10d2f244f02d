#include "platform/web/page_services.h"

#include "platform/engine.h"

namespace snow {

PageServices::PageServices(Engine& engine, std::string dataDir, const SdlRenderer& renderer, Browser& browser)
    : m_engine(engine), m_device(engine, std::move(dataDir), renderer, browser), m_share(engine, browser),
      m_saves(browser) {
    m_engine.SetDevice(&m_device);
    m_engine.SetShareSheet(&m_share);
}

PageServices::~PageServices() {
    m_engine.SetShareSheet(nullptr);
    m_engine.SetDevice(nullptr);
}

} // namespace snow
