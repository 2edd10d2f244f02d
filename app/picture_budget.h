#pragma once

namespace snow {

/// The milliseconds a frame gives to making pictures where there is one thread for everything (the browser), by
/// how long the game's first screen has been up. In its first second the title's pictures (at the size they are
/// drawn) are still coming in and nothing on it has moved yet, so a frame gives them a larger share and the title
/// is whole sooner; from then on a frame gives them only what keeps the display's rate.
struct PictureBudget {
    static constexpr double kStartMs = 20.0;      ///< a frame's share while the first screen is new
    static constexpr double kStartForMs = 1000.0; ///< how long the first screen counts as new
    static constexpr double kSteadyMs = 6.0;      ///< a frame's share from then on

    /// `sinceFirstFrameMs`: from the end of the game's first frame to the start of this one; below 0 before it.
    [[nodiscard]] static constexpr double ForFrame(double sinceFirstFrameMs) {
        return sinceFirstFrameMs < kStartForMs ? kStartMs : kSteadyMs;
    }
};

} // namespace snow
