/*
 * Registers a static commit observer with `this` as its context, so each reported commit is
 * counted and passed to the browser; destruction unregisters it before that pointer dangles.
 */
#include "platform/web/saved_files.h"

#include "platform/storage/atomic_file.h"
#include "platform/web/browser.h"

namespace snow {

SavedFiles::SavedFiles(Browser& browser) : m_browser(browser) { AtomicFile::SetCommitObserver(&OnCommit, this); }

SavedFiles::~SavedFiles() { AtomicFile::SetCommitObserver(nullptr, nullptr); }

void SavedFiles::OnCommit(const std::string& target, void* self) {
    auto* files = static_cast<SavedFiles*>(self);
    ++files->m_writes;
    files->m_browser.PersistFile(target);
}

} // namespace snow
