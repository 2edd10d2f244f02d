/*
 * Replaces a file by way of a temporary one in the same folder. SetTarget opens the folder, Begin
 * creates the temporary file, Write appends to it and Commit renames it over the target; a later
 * Begin reuses the same target. Failures before the rename go through Fail, which records the
 * error and lets Abort close and unlink what was begun. The descriptor and the temporary name thus
 * serve as the state: -1 and an empty string mean that nothing is in progress.
 */
#include "platform/storage/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snow {

namespace {

// Shared by all AtomicFile objects and read without a lock, so it has to be set while no other
// thread commits.
AtomicFile::CommitObserver g_observer = nullptr;
void* g_observerContext = nullptr;

constexpr std::string_view kTempSuffix = ".tmp.";

std::string FolderOf(const std::string& path) {
    // "a/b.json" gives "a", "/b.json" gives "/", and a bare "b.json" gives "." for the working
    // folder.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

AtomicFile::~AtomicFile() {
    Abort();
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

bool AtomicFile::Fail(int error) {
    m_error = error == 0 ? EIO : error;
    Abort();
    return false;
}

bool AtomicFile::SetTarget(const std::string& path, Replaces replaces) {
    Abort();
    m_replaces = replaces;
    const size_t slash = path.find_last_of('/');
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
    m_target = path;
    // Room for the suffix and the six characters of the template, so that Begin need not allocate.
    m_temp.reserve(path.size() + kTempSuffix.size() + 8);
    m_folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_error = errno;
        return false;
    }
    m_error = 0;
    return true;
}

bool AtomicFile::Begin() {
    Abort();
    if (m_target.empty()) {
        return Fail(EINVAL);
    }
    if (m_replaces == Replaces::OnlyARegularFile) {
        struct stat st {};
        // The check does not follow links, so a symlink is judged as itself and refused. A name
        // that does not exist yet passes.
        if (m_name.empty() ||
            (::fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))) {
            return Fail(kNotARegularFile);
        }
    }
    m_temp.assign(m_target);
    m_temp.append(kTempSuffix);
    m_temp.append("XXXXXX");
    // mkostemp opens with O_CREAT|O_EXCL: an existing name, a symlink included, is never opened.
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        // errno is saved before other calls can change it, and the name is cleared so that Abort
        // does not unlink a file this object never created.
        const int error = errno;
        m_temp.clear();
        return Fail(error);
    }
    // Saves are readable by the player only; mkostemp already made it 0600.
    m_error = 0;
    return true;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) {
        return Fail(EBADF);
    }
    size_t done = 0;
    // write may take only part of the bytes: if 4096 of 10000 go through, the next round starts at
    // offset 4096. An interrupted call is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(n < 0 ? errno : ENOSPC);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The data is synced before the rename, so the target's name does not come to point at content
// still on its way to disk. EINVAL from the folder's sync is tolerated, since some file systems
// cannot sync a folder.
bool AtomicFile::Commit() {
    if (m_fd < 0) {
        return Fail(EBADF);
    }
    if (::fsync(m_fd) != 0) {
        return Fail(errno);
    }
    const int fd = m_fd;
    // Cleared before close, because a failed close leads to Abort, which would otherwise close the
    // same number twice.
    m_fd = -1;
    if (::close(fd) != 0) {
        return Fail(errno);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        return Fail(errno);
    }
    // The temporary name is gone after the rename; clearing it keeps a later Abort from unlinking
    // it.
    m_temp.clear();
    if (g_observer) {
        g_observer(m_target, g_observerContext);
    }
    // Without this a power cut soon after can bring back the old directory entry, and with it the old save.
    if (m_folder >= 0 && ::fsync(m_folder) != 0 && errno != EINVAL) {
        m_error = errno;
        return false;
    }
    m_error = 0;
    return true;
}

void AtomicFile::SetCommitObserver(CommitObserver observer, void* context) {
    g_observer = observer;
    g_observerContext = context;
}

void AtomicFile::Abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

std::string AtomicFile::ReasonText(int error) {
    switch (error) {
    case kNotARegularFile:
        return "it names something that is not a regular file";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        return std::strerror(error);
    }
}

void AtomicFile::RemoveLeftovers(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(path).filename().string() + std::string(kTempSuffix);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "prefs.json" the prefix has 15 characters, so "prefs.json.tmp.Ab12Cd" with its 21
        // matches.
        const bool ours = name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
        // Earlier builds used one fixed name, the prefix without its dot.
        const bool older = name.size() + 1 == prefix.size() && prefix.compare(0, name.size(), name) == 0;
        if (ours || older) {
            // unlink never follows a symlink: only the leftover name itself goes.
            ::unlink(it->path().c_str());
        }
    }
}

bool AtomicFile::KeepAside(const std::string& path, std::string& aside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    aside = path + ".corrupt";
    // Looks at the name itself, so even a dangling symlink counts as taken.
    for (int n = 1; fs::symlink_status(aside, ec).type() != fs::file_type::not_found && n < 1000; ++n) {
        aside = path + ".corrupt." + std::to_string(n);
    }
    // link + unlink instead of rename: rename would silently replace a copy that appeared meanwhile.
    if (::link(path.c_str(), aside.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        fs::rename(path, aside, ec);
        return !ec;
    }
    return ::unlink(path.c_str()) == 0;
}

} // namespace snow
