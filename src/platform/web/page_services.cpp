/*
 * Lends the engine a pointer to the share sheet member and clears it before that member dies.
 */
#include "platform/web/page_services.h"

#include "platform/engine/engine.h"

namespace snow {

PageServices::PageServices(Engine& engine, Browser& browser)
    : m_engine(engine), m_share(engine, browser), m_saves(browser) {
    m_engine.SetShareSheet(&m_share);
}

PageServices::~PageServices() { m_engine.SetShareSheet(nullptr); }

} // namespace snow
