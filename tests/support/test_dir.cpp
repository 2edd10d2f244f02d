/*
 * Gives each test its own output folder and reads and writes whole files as raw bytes, so line
 * endings stay as they are.
 */
#include "support/test_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace snow::test {

namespace fs = std::filesystem;

std::string FreshTestDir(std::string_view purpose) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    // Parameterized tests have slashes in their names, which would make nested folders:
    // "All/Menus.Opens/0" becomes "All_Menus.Opens_0".
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // A purpose lets one test hold several folders without one call emptying another's.
    if (!purpose.empty()) {
        name += "." + std::string(purpose);
    }
    fs::path dir = fs::path(SNOWLANE_TEST_OUTPUT) / name;
    // With an error code the calls do not throw on a file system error; the path is returned
    // either way.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace snow::test
