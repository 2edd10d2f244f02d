#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace snow {

class Trace;

/// One share: files, an optional subject, a text and, optionally, the one app it goes to (none: the system's
/// share sheet lets the player choose).
struct ShareRequest {
    std::vector<std::string> files;
    std::string subject;
    std::string text;
    std::string targetPackage;

    ShareRequest& AddFile(std::string path) {
        files.push_back(std::move(path));
        return *this;
    }
    ShareRequest& SetSubject(std::string value) {
        subject = std::move(value);
        return *this;
    }
    ShareRequest& SetText(std::string value) {
        text = std::move(value);
        return *this;
    }
    ShareRequest& SetTarget(std::string package) {
        targetPackage = std::move(package);
        return *this;
    }
};

/// The device's share sheet. Shares are requests: what the player does with the sheet is not reported back.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const ShareRequest& request) = 0;
    /// Whether an app with that package identifier is installed.
    [[nodiscard]] virtual bool IsAppInstalled(std::string_view package) const = 0;
};

/// The trace's "share" event of a request.
void TraceShare(Trace& trace, const ShareRequest& request);

/// Test double: traces and keeps every request; the apps in `installed` count as installed.
class RecordingShareSheet final : public ShareSheet {
public:
    explicit RecordingShareSheet(Trace& trace) : m_trace(trace) {}
    void Share(const ShareRequest& request) override;
    [[nodiscard]] bool IsAppInstalled(std::string_view package) const override { return installed.contains(package); }

    std::vector<ShareRequest> shared;
    std::set<std::string, std::less<>> installed;

private:
    Trace& m_trace;
};

} // namespace snow
