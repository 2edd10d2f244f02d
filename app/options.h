#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snow {

struct Options {
    bool headless = false;
    bool render = false;   ///< headless: draw every frame offscreen so `shot` can save it
    bool autoplay = false; ///< a bot plays through the lane buttons
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool fpsReport = false; ///< window: print frame times and the first frame's latency at exit
    bool vsync = true;      ///< window: false presents as fast as frames are made (benchmarks)
    bool offline = false;   ///< the device reports no network: every ad load fails with the network's message
    bool noAdFill = false;  ///< every ad load fails as if there were no ad to fill it
    int windowWidth = 0;    ///< window: with windowHeight its size at start; 0 fits it to the display
    int windowHeight = 0;
    std::optional<int64_t> runFrames; ///< window, with --autoplay: quit after that many frames of a run under way
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string assetsDir;
    std::string scene;
    std::string script;
    std::string trace;
    std::string record; ///< where to write the session's input as a replayable script
    std::string renderer; ///< "gpu", "software" or empty for the automatic choice
};

/// The exit code of a run whose recording (--record) could not be written in full.
inline constexpr int kExitUnwritten = 3;

struct ParseResult {
    Options options;
    std::string error; ///< empty on success
};

/// One option as --help lists it, so the man page can be written from the same list.
struct OptionHelp {
    std::vector<std::string> names; ///< "-h", "--help"
    std::string value;              ///< the value's placeholder ("N", "DIR"); empty for a flag
    std::string description;
    std::string group; ///< the heading --help lists it under
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
/// Every option in the order --help lists them.
std::vector<OptionHelp> OptionHelps();
/// "snowlane X.Y", for --version.
std::string VersionText();
/// `$XDG_DATA_HOME/snowlane`, or `~/.local/share/snowlane`.
std::string DefaultDataDir();
/// `$XDG_CACHE_HOME/snowlane`, or `~/.cache/snowlane`: files that may be thrown away (shared screenshots).
std::string DefaultCacheDir();

} // namespace snow
