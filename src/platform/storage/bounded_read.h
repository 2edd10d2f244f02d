#pragma once

#include <cstddef>
#include <string>

namespace snow {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };

/// Whether a symlink at the file's name is followed; a side file the game keeps for itself (a cache) is never a
/// link, so one there is refused as not a regular file.
enum class Links { Follow, Refuse };

/// Reads a whole regular file of at most `maxBytes` into `out`. A device, FIFO or folder is refused before any read,
/// so a file name can never make the game block or read without end.
ReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, Links links = Links::Follow);

/// A short reason for a status that is not Ok ("is not a regular file", "is larger than 4 MiB").
std::string ReadStatusText(ReadStatus status, size_t maxBytes);

} // namespace snow
