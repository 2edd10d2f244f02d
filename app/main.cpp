#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "game_session.h"
#include "options.h"
#include "run_inputs.h"

#ifdef SNOWLANE_HAS_SDL
#include "desktop.h"
#include "headless_screenshots.h"
#include "platform/sdl/gl_probe.h"
#include "platform/sdl/offscreen_renderer.h"
#endif
#ifdef __EMSCRIPTEN__
#include "page_arguments.h"
#include "web_main_loop.h"
#endif

using namespace snow;

namespace {

int RunHeadless(const Options& o) {
    RunInputs inputs;
    if (int code = OpenRunInputs(o, inputs); code != 0) {
        return code;
    }
    ConsoleLogSink console(o.verbose);
    Log::AddSink(&console);
    int code = 0;
    {
        SessionConfig sc = SessionConfigFor(o, inputs, 1);
        GameSession session(sc);
        BeginRecording(inputs, session, sc.seed);
        if (!session.Load()) {
            std::fprintf(stderr, "snowlane: %s\n", session.LoadError().c_str());
            Log::RemoveSink(&console);
            return 1;
        }
        const bool bounded = o.frames.has_value() || o.seconds.has_value();
        session.SetScript(std::move(inputs.commands));
#ifdef SNOWLANE_HAS_SDL
        // Pictures of a headless run: every frame is drawn in memory so that the script's shots can save it.
        std::unique_ptr<OffscreenRenderer> pictures;
        if (o.render) {
            pictures = std::make_unique<OffscreenRenderer>(session.GetEngine(),
                                                           session.GetEngine().Config().assetsDir + "/sprites");
            if (!pictures->Ok()) {
                std::fprintf(stderr, "snowlane: --render: %s\n", pictures->Error().c_str());
                Log::RemoveSink(&console);
                return 1;
            }
            pictures->Attach();
            session.SetShotHandler([&pictures](const std::string& file) { return pictures->SaveShot(file); });
            WriteGameScreenshots(session, *pictures, sc.dataDir);
        }
#endif
        if (o.frames) {
            session.RunFrames(*o.frames);
        } else if (o.seconds) {
            session.RunSeconds(*o.seconds);
        } else if (!o.script.empty()) {
            // A script without a limit runs until it quits; an hour of game time is the backstop.
            session.RunSeconds(3600.0);
        } else if (!bounded) {
            session.RunSeconds(10.0);
        }
        if (inputs.recorder && !inputs.recorder->End(session.Now())) {
            code = kExitUnwritten;
        }
        session.WriteEnd();
        std::printf("snowlane: ran %llu frames (%.2f s of game time)\n",
                    static_cast<unsigned long long>(session.GetEngine().GetClock().frame),
                    session.GetEngine().GetClock().unscaledNow);
        const SessionSummary summary = session.Summary();
        std::printf("  runs played:   %d\n  best distance: %d m", summary.runs, summary.bestDistance);
        if (summary.distanceSoFar) {
            std::printf(" (saved as a run ends; the run still going is at %d m)", *summary.distanceSoFar);
        }
        std::printf("\n  coins earned:  %d (%d in the purse)\n", summary.coinsEarned, summary.coins);
        if (!o.trace.empty()) {
            std::printf("  trace:         %s\n", o.trace.c_str());
        }
        // Shutting down runs destroy steps that may log (the menu manager finds no game manager any more); that
        // goes to the trace, not to the player's terminal.
        Log::RemoveSink(&console);
    }
    // The trace's last lines are out only now; a write of them that fails still reaches the terminal.
    Log::AddSink(&console);
    if (CloseRunOutputs(inputs) != 0) {
        code = kExitUnwritten;
    }
    Log::RemoveSink(&console);
    return code;
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The sprite loaders are short-lived threads: each would leave a malloc arena of its own behind, holding tens
    // of megabytes of freed rasterising buffers for the rest of the game. One arena costs them no measurable time.
    mallopt(M_ARENA_MAX, 1);
    // Pictures come and go by the megabyte. By default glibc raises its mmap threshold to the largest block freed so
    // far, after which every picture lands in the heap, where a freed one in the middle is never given back.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#ifdef SIGXFSZ
    // A file grown past the size limit the game was started under would otherwise end it in the middle of a write,
    // without a word; ignored, that write fails as on a full disk, and the file's own warning says so.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    if (args.empty()) {
        args = PageArguments(PageQuery());
    }
#endif
#ifdef SNOWLANE_HAS_SDL
    // The window's renderer choice runs this binary once to ask the OpenGL driver, keeping it out of the game.
    // The child is thrown away at once: the driver's own teardown would only cost time.
    if (args.size() == 1 && args[0] == "--probe-gl") {
        std::_Exit(RunGlProbeChild());
    }
#endif
    ParseResult parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "snowlane: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    if (!o.headless) {
        return RunWeb(o);
    }
#elif defined(SNOWLANE_HAS_SDL)
    if (!o.headless) {
        return RunDesktop(o);
    }
#endif
    return RunHeadless(o);
}
