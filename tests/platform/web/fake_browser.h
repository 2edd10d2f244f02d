#pragma once

#include <string>
#include <vector>

#include "platform/web/browser.h"

namespace snow::test {

/// A browser that does what it is told in memory and keeps a log of it, one line a call.
class FakeBrowser final : public Browser {
public:
    [[nodiscard]] bool Online() const override { return online; }
    [[nodiscard]] bool CanShareFiles() const override { return sharesFiles; }
    void ShareFile(const std::string& path, std::string_view title, std::string_view text) override {
        calls.push_back("share " + path + " | " + std::string(title) + " | " + std::string(text));
    }
    void DownloadFile(const std::string& path) override { calls.push_back("download " + path); }
    void CopyText(std::string_view text) override { calls.push_back("copy " + std::string(text)); }
    void OpenTab(std::string_view url) override { calls.push_back("tab " + std::string(url)); }
    void PersistFile(const std::string& path) override {
        ++persisted;
        persistedFiles.push_back(path);
    }

    bool online = true;
    bool sharesFiles = false;
    int persisted = 0;
    std::vector<std::string> persistedFiles;
    std::vector<std::string> calls;
};

} // namespace snow::test
