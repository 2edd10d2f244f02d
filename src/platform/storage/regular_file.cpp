#include "platform/storage/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace snow {

namespace {

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISLNK(mode)) {
        return FileKind::Link;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    return S_ISDIR(mode) ? FileKind::Folder : FileKind::Other;
}

OpenedFile Refused(FileKind kind, int error = 0) {
    OpenedFile out;
    out.kind = kind;
    out.error = error;
    return out;
}

} // namespace

OpenedFile OpenRegularFile(const std::string& path, OpenFor purpose, Links links) {
    const bool follow = links == Links::Follow;
    struct stat st {};
    // A look without opening: opening a device can already act on it, and a FIFO would wait for its other end.
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
        if (const FileKind kind = KindOf(st.st_mode); kind != FileKind::Regular) {
            return Refused(kind);
        }
    } else if (purpose == OpenFor::Reading) {
        const int error = errno;
        return Refused(error == ENOENT || error == ENOTDIR ? FileKind::Missing : FileKind::Unopenable, error);
    }
    // For writing, a missing name is made by the open, which also says why it cannot be.
    // Non-blocking, so that a FIFO put there since the look neither holds up the open nor, later, a read.
    int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW);
    flags |= purpose == OpenFor::Reading ? O_RDONLY : O_WRONLY | O_CREAT;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && !follow) {
            return Refused(FileKind::Link);
        }
        if (error == EISDIR) {
            return Refused(FileKind::Folder);
        }
        if (error == ENXIO) {
            // A FIFO without a reader, or a socket, is refused to a non-blocking writer.
            return Refused(::lstat(path.c_str(), &st) == 0 ? KindOf(st.st_mode) : FileKind::Fifo);
        }
        const bool missing = purpose == OpenFor::Reading && (error == ENOENT || error == ENOTDIR);
        return Refused(missing ? FileKind::Missing : FileKind::Unopenable, error);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const FileKind kind = S_ISREG(st.st_mode) ? FileKind::Unopenable : KindOf(st.st_mode);
        ::close(fd);
        return Refused(kind, kind == FileKind::Unopenable ? error : 0);
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Emptied only now that it is known to be a regular file: a truncating open would have acted on anything.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        (purpose == OpenFor::Writing && ::ftruncate(fd, 0) != 0)) {
        const int error = errno;
        ::close(fd);
        return Refused(FileKind::Unopenable, error);
    }
    OpenedFile out;
    out.fd = fd;
    out.kind = FileKind::Regular;
    return out;
}

std::string FileKindText(FileKind kind, int error) {
    switch (kind) {
    case FileKind::Regular:
        return "is a regular file";
    case FileKind::Missing:
        return "does not exist";
    case FileKind::Link:
        return "is a symbolic link, not a regular file";
    case FileKind::Fifo:
        return "is a FIFO, not a regular file";
    case FileKind::Device:
        return "is a device, not a regular file";
    case FileKind::Folder:
        return "is a folder, not a regular file";
    case FileKind::Other:
        return "is not a regular file";
    case FileKind::Unopenable:
        break;
    }
    return std::string("cannot be opened (") + std::strerror(error == 0 ? EIO : error) + ")";
}

} // namespace snow
