#pragma once

#include <cstddef>
#include <string>

namespace snow {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };

/// Reads a whole regular file of at most `maxBytes` into `out`. A device, FIFO or folder is refused before any read,
/// so a file name can never make the game block or read without end.
ReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out);

/// A short reason for a status that is not Ok ("is not a regular file", "is larger than 4 MiB").
std::string ReadStatusText(ReadStatus status, size_t maxBytes);

} // namespace snow
