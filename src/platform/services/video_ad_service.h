#pragma once

#include <functional>
#include <string_view>

namespace snow {

enum class ShowResult : int32_t { Failed, Skipped, Finished };

/// The video-ad service: named placements that become ready some time after initializing, and shows that report
/// how they ended.
class VideoAdService {
public:
    using ResultHandler = std::function<void(ShowResult)>;
    virtual ~VideoAdService() = default;
    virtual void Initialize(std::string_view gameId, bool testMode) = 0;
    [[nodiscard]] virtual bool IsReady(std::string_view placement) const = 0;
    /// Shows the placement; the handler, when given, hears how the showing ended.
    virtual void Show(std::string_view placement, ResultHandler onResult = {}) = 0;
    /// Whether one of its videos covers the game now; nothing of the game may come above it.
    [[nodiscard]] virtual bool FullScreenShowing() const { return false; }
};

} // namespace snow
