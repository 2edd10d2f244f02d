#pragma once

#include <cstddef>
#include <string>

#include "platform/storage/regular_file.h"

namespace snow {

enum class ReadStatus { Ok, Missing, Link, NotRegular, TooLarge, Unreadable };

/// Reads a whole regular file of at most `maxBytes` into `out`. A device, FIFO or folder is refused before any read,
/// so a file name can never make the game block or read without end; with `Links::Refuse` so is a symlink (`Link`):
/// the game's own files (saves, caches) are never one.
ReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, Links links = Links::Follow);

/// A short reason for a status that is not Ok ("is not a regular file", "is larger than 4 MiB"), to follow the
/// file's name.
std::string ReadStatusText(ReadStatus status, size_t maxBytes);

} // namespace snow
