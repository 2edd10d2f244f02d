#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace snow {

/// Text from a file, made fit for a one-line message: cut to `limit` bytes (with "..." when cut), and control bytes
/// (C0, DEL and C1 in UTF-8), which would cut the message (a NUL) or garble the terminal it is printed on, shown as
/// '?'.
std::string ShownText(std::string_view text, size_t limit = 200);

} // namespace snow
