#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace snow {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, out);
    return res.ec == std::errc() && res.ptr == end;
}

} // namespace

std::string UsageText() {
    return "Usage: snowlane [options]\n"
           "\n"
           "Snowlane: steer a snow vehicle between three lanes, dodge the hurdles, catch the fuel.\n"
           "\n"
           "Options:\n"
           "  --headless          run without a window or audio device, at a fixed step of 1/60 s, as fast as it can\n"
           "  --render            with --headless: draw every frame offscreen (for the script's shot command)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of simulated time\n"
           "  --seed N            seed the game's random generator\n"
           "  --data-dir DIR      where preferences and screenshots are kept\n"
           "                      (default: $XDG_DATA_HOME/snowlane or ~/.local/share/snowlane)\n"
           "  --assets DIR        the asset folder (sprites/, sounds/, scene.json)\n"
           "  --scene FILE        the scene file (default: scene.json in the asset folder)\n"
           "  --script FILE       drive the game from a script (see below)\n"
           "  --trace FILE        write every event as JSON Lines\n"
           "  --autoplay          a bot plays run after run through the lane buttons\n"
           "  --renderer KIND     gpu or software (default: software where the only OpenGL is a software one)\n"
           "  --verbose           print every log line, not only warnings and errors\n"
           "  --help              show this text\n"
           "\n"
           "Script: one command a line, '#' starts a comment, T is seconds of unscaled time since start:\n"
           "  T key down|up|tap Escape|Space|Left|Right\n"
           "  T click PATH                 a tap on the object at PATH (names joined by '/')\n"
           "  T call TARGET.Handler [ARG]  ARG: an integer or a GameState name\n"
           "  T dump TARGET                the object's active flag, position and reflected fields\n"
           "  T shot FILE                  save the frame just drawn as PNG (needs --render or a window)\n"
           "  T quit\n"
           "TARGET is a component type name (its first live, active instance) or an object path.\n"
           "\n"
           "Exit codes: 0 done, 1 the scene or assets could not be loaded, 2 a bad argument or script.\n";
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/snowlane";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/snowlane";
    }
    return ".snowlane";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--render") {
            o.render = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) {
                return result;
            }
            if (!ParseNumber(v, n) || n < 0) {
                result.error = "--frames takes a whole number of frames, not '" + v + "'";
                return result;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) {
                return result;
            }
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !std::isfinite(s) || s < 0.0) {
                result.error = "--seconds takes a number of seconds, not '" + v + "'";
                return result;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!value(v)) {
                return result;
            }
            if (!ParseNumber(v, n)) {
                result.error = "--seed takes a whole number, not '" + v + "'";
                return result;
            }
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) {
                return result;
            }
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) {
                return result;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) {
                return result;
            }
        } else if (a == "--script") {
            if (!value(o.script)) {
                return result;
            }
        } else if (a == "--trace") {
            if (!value(o.trace)) {
                return result;
            }
        } else if (a == "--renderer") {
            if (!value(o.renderer)) {
                return result;
            }
            if (o.renderer != "gpu" && o.renderer != "software") {
                result.error = "--renderer takes gpu or software, not '" + o.renderer + "'";
                return result;
            }
        } else {
            result.error = "unknown argument '" + a + "' (see --help)";
            return result;
        }
    }
    return result;
}

} // namespace snow
