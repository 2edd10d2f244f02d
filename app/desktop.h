#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace snow {

/// Settings that only the windowed game has.
struct DesktopOptions {
    bool fpsReport = false; ///< print frame times and the first frame's latency at exit
    bool vsync = true;      ///< false: present as fast as frames are made (benchmarks)
};

/// Takes the window-only flags (--fps-report, --no-vsync) out of `args`, leaving the rest for ParseOptions.
DesktopOptions TakeDesktopOptions(std::vector<std::string>& args);
/// Help lines for those flags.
std::string DesktopUsageText();

/// Runs the game in a window until it is closed (or the frame, time or script limit ends it). Returns the exit
/// code: 0 done, 1 no window could be opened or the scene could not be loaded, 2 a bad argument or script.
int RunDesktop(const Options& options, const DesktopOptions& desktop);

} // namespace snow
