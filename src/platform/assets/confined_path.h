#pragma once

#include <string>

namespace snow {

enum class PathPlace { Inside, Missing, Outside };

/// Resolves a file name taken from a data file against the one folder it may name, following `..` and symlinks.
/// `Outside` covers absolute names, names that climb out, names with control bytes, and symlinks that lead out,
/// whether or not anything exists out there, so a caller's message can never tell. `Missing`: nothing of that
/// name inside. `Inside`: `resolved` is the file's real path.
PathPlace ResolveInside(const std::string& folder, const std::string& name, std::string& resolved);

} // namespace snow
