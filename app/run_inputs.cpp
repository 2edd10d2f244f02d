#include "run_inputs.h"

#include <cstdio>

#include "platform/log.h"

namespace snow {

int OpenRunInputs(const Options& options, RunInputs& out) {
    if (!options.trace.empty()) {
        out.trace = std::make_unique<FileTraceSink>(options.trace);
        if (!out.trace->IsOpen()) {
            std::fprintf(stderr, "snowlane: cannot write the trace file %s\n", options.trace.c_str());
            return 2;
        }
    }
    if (!options.script.empty()) {
        ScriptParseResult parsed = LoadScript(options.script);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "snowlane: %s\n", parsed.error.c_str());
            return 2;
        }
        out.commands = std::move(parsed.commands);
    }
    return 0;
}

SessionConfig SessionConfigFor(const Options& options, TraceSink* trace, uint64_t defaultSeed) {
    SessionConfig sc;
    sc.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    sc.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    sc.scenePath = options.scene;
    sc.seed = options.seed.value_or(defaultSeed);
    sc.trace = trace;
    sc.autoplay = options.autoplay;
    sc.online = !options.offline;
    sc.adLoadsFail = options.noAdFill;
    sc.cacheDir = DefaultCacheDir();
    // Before the session exists, so the line reaches the terminal (with --verbose) and not the trace.
    Log::Info("assets: " + sc.assetsDir);
    return sc;
}

} // namespace snow
