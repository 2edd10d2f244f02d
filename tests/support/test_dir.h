#pragma once

#include <string>
#include <string_view>

namespace snow::test {

/// An empty folder under the build's test-output folder, named after the running test, for files a test writes
/// (preferences, screenshots). Emptied each time it is asked for.
std::string FreshTestDir(std::string_view purpose = "");

/// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view text);

} // namespace snow::test
