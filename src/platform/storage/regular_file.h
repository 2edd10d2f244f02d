#pragma once

#include <string>

namespace snow {

/// Whether a symlink at the file's name is followed. The files the game keeps for itself (saves, caches, the lock)
/// and the files it writes where the player says are never reached through one.
enum class Links { Follow, Refuse };

/// What stood at a name asked to be opened as a regular file.
enum class FileKind { Regular, Missing, Link, Fifo, Device, Folder, Other, Unopenable };

/// How a regular file is opened: to read it, or to write it (made when missing, emptied when it was there).
enum class OpenFor { Reading, Writing };

struct OpenedFile {
    int fd = -1;   ///< a blocking, close-on-exec descriptor when `kind` is Regular, else -1
    FileKind kind = FileKind::Unopenable;
    int error = 0; ///< the errno when `kind` is Unopenable (or Missing)
};

/// Opens `path` only when it is a regular file, or for writing a new file in an existing folder. Nothing else at
/// the name is ever opened for use: a FIFO would block the open (or the first read) until someone came to its other
/// end, a device could be a disk or a terminal, and a symlink (when refused) could lead anywhere. So what stands
/// there is looked at first without being opened; the open itself never follows a refused link nor waits on a
/// FIFO (non-blocking, which is cleared once it is known to be a regular file), and what it opened is checked
/// again, so a file swapped in between is caught. A file opened for writing is emptied only after that check.
OpenedFile OpenRegularFile(const std::string& path, OpenFor purpose, Links links);

/// Why a kind is not a file the game uses, for a message after the file's name: "is a symbolic link, not a
/// regular file", "is a FIFO, not a regular file", ...; for Unopenable the errno's text.
std::string FileKindText(FileKind kind, int error = 0);

} // namespace snow
