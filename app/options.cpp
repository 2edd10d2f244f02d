/*
 * Builds the game's command line on CLI11 and turns the outcome into an Options and an error text.
 * Constructing a CommandLine ties each option to a reader or to a field of the caller's Options.
 * Parse lets the library run them and folds whatever is thrown into one line of text. UsageText
 * and OptionHelps build the same object around a scratch Options and read only its descriptions.
 * Apart from that, XdgDir derives the default folders from the environment.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <CLI/CLI.hpp>

namespace snow {

namespace {

// CLI11 finds the options and their values; the values are read here so that a bad one is named in the game's
// own words ("--seed takes a whole number, not '12x'") instead of the library's conversion message.
void Reject(const std::string& message) {
    // Called by the readers in the middle of a parse: the exception passes through the library to
    // CommandLine::Parse, which returns its message as the error text.
    throw CLI::ValidationError(message);
}

// True only when the whole text is a number that fits T. "12x" stops short of the end, and an
// empty or overflowing text sets an error. After "12x" `out` holds 12 all the same, so use it only
// after true.
template <class T> bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto res = std::from_chars(text.data(), end, out);
    return res.ec == std::errc() && res.ptr == end;
}

// Printed under the options, never parsed. Exit code 3 repeats kExitUnwritten, so the two must
// change together.
constexpr const char* kFooter =
    "Script: one command a line, '#' starts a comment, T is seconds of unscaled time since start:\n"
    "  T key down|up|tap KEY        KEY: Escape, Space, Left, Right, A, D, P, Enter, F11 or Pause\n"
    "                               (Pause is what the window losing focus presses)\n"
    "  T click PATH                 a tap on the object at PATH (names joined by '/')\n"
    "  T call TARGET.Handler [ARG]  ARG: an integer or a GameState name\n"
    "  T dump TARGET                the object's active flag, position and reflected fields\n"
    "  T shot FILE                  save the frame just drawn as PNG (needs --render or a window)\n"
    "  T quit\n"
    "A recorded session (--record) also holds:\n"
    "  T pointer down|up|move X Y   a pointer event at X Y of the 720 x 1280 screen (centre origin, y up)\n"
    "  T step SECONDS               the time step of the frames from T on\n"
    "  0 seed N, 0 pref KEY VALUE   the seed and the preferences the session started from\n"
    "TARGET is a component type name (its first live, active instance) or an object path.\n"
    "\n"
    "In the window, F11 switches full screen on and off.\n"
    "\n"
    "Exit codes: 0 done, 1 the scene or assets could not be loaded, 2 a bad argument or script (or a --trace or\n"
    "--record that is not a regular file or a new one), 3 the recording (--record) or the trace (--trace) could\n"
    "not be written in full.";

/// The whole command line in one place, so that parsing and --help can never disagree.
class CommandLine {
public:
    // The readers capture `o` by reference and the flags and paths are bound to its fields, so it
    // must outlive the parse. An option that is not given leaves its field at the default from
    // Options.
    explicit CommandLine(Options& o)
        : app_("Snowlane: steer a snow vehicle between three lanes, dodge the hurdles, catch the fuel.", "snowlane") {
        app_.set_help_flag("-h,--help", "show this text");
        app_.footer(kFooter);
        app_.allow_extras();
        app_.get_formatter()->column_width(26);
        app_.get_formatter()->label("OPTIONS", "options");

        app_.add_flag("--headless", o.headless,
                      "run without a window or audio device, at a fixed step of 1/60 s, as fast as it can");
        app_.add_flag("--render", o.render, "with --headless: draw every frame offscreen (for the script's shot)");
        Value("--frames", "N", "stop after N frames", [&o](const std::string& v) {
            int64_t n = 0;
            if (!ParseNumber(v, n) || n < 0) {
                Reject("--frames takes a whole number of frames, not '" + v + "'");
            }
            o.frames = n;
        });
        Value("--seconds", "S", "stop after S seconds of simulated time", [&o](const std::string& v) {
            char* end = nullptr;
            const double s = std::strtod(v.c_str(), &end);
            // Each test catches what the others miss: an empty text leaves `end` at the
            // terminator, "5s" leaves it at the s, and "inf" is read to its end as a number. 0
            // passes.
            if (v.empty() || *end != '\0' || !std::isfinite(s) || s < 0.0) {
                Reject("--seconds takes a number of seconds, not '" + v + "'");
            }
            o.seconds = s;
        });
        Value("--seed", "N", "seed the game's random generator", [&o](const std::string& v) {
            uint64_t n = 0;
            if (!ParseNumber(v, n)) {
                Reject("--seed takes a whole number, not '" + v + "'");
            }
            o.seed = n;
        });
        Path("--data-dir", "DIR",
             "where preferences, scores and screenshots are kept (default: $XDG_DATA_HOME/snowlane or "
             "~/.local/share/snowlane, for the game in a window played by its player; a run with --script, "
             "--autoplay or --headless keeps them in memory and writes no screenshot unless this names a folder)",
             o.dataDir);
        Path("--assets", "DIR", "the asset folder (sprites/, sounds/, scene.json)", o.assetsDir);
        Path("--scene", "FILE", "the scene file (default: scene.json in the asset folder)", o.scene);
        Path("--script", "FILE", "drive the game from a script (see below)", o.script);
        Path("--trace", "FILE", "write every event as JSON Lines", o.trace);
        Path("--record", "FILE",
             "write what the player does (keys, clicks, taps, times, the seed) as a script that --script replays",
             o.record);
        app_.add_flag("--autoplay", o.autoplay, "a bot plays run after run through the lane buttons");
        Value("--renderer", "KIND", "gpu or software (default: software where the only OpenGL is a software one)",
              [&o](const std::string& v) {
                  if (v != "gpu" && v != "software") {
                      Reject("--renderer takes gpu or software, not '" + v + "'");
                  }
                  o.renderer = v;
              });
        app_.add_flag("--offline", o.offline, "act as if there were no network (headless runs are online otherwise)");
        app_.add_flag("--no-ad-fill", o.noAdFill, "every advertisement fails to load, as if none could fill it");
        app_.add_flag("--verbose", o.verbose, "print every log line, not only warnings and errors");
        app_.add_flag("--version", o.version, "print the version and stop");

        // The options of this group are registered one after another because RoffOptions writes a
        // heading at every change of group; one of another group between them would make the
        // heading appear twice.
        const char* window = "Window only";
        app_.add_flag("--fps-report", o.fpsReport,
                      "at exit, print frame times (all frames, and those of a run the bot steers) and the time from "
                      "start to the loading screen, the game and the title")
            ->group(window);
        Value("--window", "WxH", "open the window at that size instead of fitting it to the display",
              [&o](const std::string& v) {
                  const char* end = v.data() + v.size();
                  // For "360x640" the first read stops at the x with 360 and ParseNumber takes the
                  // "640" behind it. Both numbers go straight into `o`, even when they are refused
                  // below, so they count only if the parse gave no error. The limits themselves
                  // are allowed.
                  auto [x, e] = std::from_chars(v.data(), end, o.windowWidth);
                  const bool ok =
                      e == std::errc() && x != end && *x == 'x' && ParseNumber(std::string(x + 1, end), o.windowHeight);
                  if (!ok || o.windowWidth < 180 || o.windowHeight < 320 || o.windowWidth > 8192 ||
                      o.windowHeight > 8192) {
                      Reject("--window takes WIDTHxHEIGHT, from 180x320 to 8192x8192, not '" + v + "'");
                  }
              })
            ->group(window);
        Value("--run-frames", "N", "with --autoplay: quit after N frames of the bot steering a run",
              [&o](const std::string& v) {
                  int64_t n = 0;
                  if (!ParseNumber(v, n) || n <= 0) {
                      Reject("--run-frames takes a whole number above 0, not '" + v + "'");
                  }
                  o.runFrames = n;
              })
            ->group(window);
        // vsync starts out true, so this flag needs a callback that clears it; a bound bool would
        // be set to true.
        app_.add_flag_callback(
                "--no-vsync", [&o] { o.vsync = false; }, "present frames as fast as they are made (for measurements)")
            ->group(window);
    }

    /// The error text, empty when the arguments were good; `help` is set for -h and --help.
    std::string Parse(const std::vector<std::string>& args, bool& help) {
        // CLI11 takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        // CallForHelp and ArgumentMismatch derive from ParseError, so their handlers must stand
        // before the general one, which would otherwise take them. A call for help is no error and
        // leaves the text empty.
        try {
            app_.parse(reversed);
        } catch (const CLI::CallForHelp&) {
            help = true;
            return {};
        } catch (const CLI::ArgumentMismatch& e) {
            // The only mismatch these options can meet is a missing value; the library names the option first.
            const std::string what = e.what();
            // A message starting with "--seed:" gives "option --seed needs a value".
            return "option " + what.substr(0, what.find(':')) + " needs a value";
        } catch (const CLI::ParseError& e) {
            return e.what();
        }
        // allow_extras made the library collect unknown arguments instead of throwing, so they are
        // reported here, after any bad value, and only the first is named.
        if (!app_.remaining().empty()) {
            return "unknown argument '" + app_.remaining().front() + "' (see --help)";
        }
        return {};
    }

    std::string Help() const { return app_.help(); }

    // Copies everything out of the library, so the list outlives this object. CLI11 keeps names
    // without their dashes, which are put back here.
    std::vector<OptionHelp> Helps() const {
        std::vector<OptionHelp> out;
        for (const CLI::Option* option : app_.get_options()) {
            OptionHelp help;
            for (const std::string& name : option->get_snames()) {
                help.names.push_back("-" + name);
            }
            for (const std::string& name : option->get_lnames()) {
                help.names.push_back("--" + name);
            }
            // A flag has a type size of 0 and keeps an empty placeholder, which RoffOptions then
            // leaves out.
            if (option->get_type_size_max() > 0) {
                help.value = option->get_type_name();
            }
            help.description = option->get_description();
            help.group = option->get_group();
            out.push_back(std::move(help));
        }
        return out;
    }

private:
    // `read` gets the raw text during the parse and either stores it or calls Reject. The option
    // is returned so that the caller can still move it to another group.
    CLI::Option* Value(const char* name, const char* placeholder, const char* description,
                       std::function<void(const std::string&)> read) {
        return app_.add_option_function<std::string>(name, std::move(read), description)->type_name(placeholder);
    }
    // Stores the text as given: whether the path exists or can be opened is not checked during the
    // parse.
    void Path(const char* name, const char* placeholder, const char* description, std::string& out) {
        app_.add_option(name, out, description)->type_name(placeholder);
    }

    CLI::App app_;
};

} // namespace

std::string UsageText() {
    Options scratch;
    return CommandLine(scratch).Help();
}

std::vector<OptionHelp> OptionHelps() {
    Options scratch;
    return CommandLine(scratch).Helps();
}

std::string VersionText() {
    return std::string("snowlane ") + SNOWLANE_VERSION + "\n";
}

namespace {
// A relative XDG folder is not one (the base directory rules say to ignore it), nor is a relative home: either
// would put the game's files wherever it happened to be started.
std::string XdgDir(const char* variable, const char* underHome, const char* fallback) {
    // With XDG_DATA_HOME=/data the result is /data/snowlane. Unset, empty or relative, it gives
    // way to HOME, where /home/me leads to /home/me/.local/share/snowlane. The test of the first
    // character covers the empty value too.
    if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') {
        return std::string(xdg) + "/snowlane";
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::string(home) + underHome;
    }
    return fallback;
}
} // namespace

std::string DefaultDataDir() {
    // With neither variable usable, the data goes to .snowlane in the folder the game was started
    // from.
    return XdgDir("XDG_DATA_HOME", "/.local/share/snowlane", ".snowlane");
}

// Without a home there is no cache: what would go there (the shared picture, the renderer's probe) is done without.
std::string DefaultCacheDir() { return XdgDir("XDG_CACHE_HOME", "/.cache/snowlane", ""); }

// `line` writes into result.options while it parses, so `result` must be declared first. On an
// error the options may be half filled: look at `error` before using them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    CommandLine line(result.options);
    result.error = line.Parse(args, result.options.help);
    return result;
}

} // namespace snow
