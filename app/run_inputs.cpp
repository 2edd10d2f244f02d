#include "run_inputs.h"

#include <cstdio>

#include "platform/diagnostics/log.h"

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
    if (!options.record.empty()) {
        out.recordFile = std::make_unique<std::ofstream>(options.record, std::ios::binary | std::ios::trunc);
        if (!*out.recordFile) {
            std::fprintf(stderr, "snowlane: cannot write the record file %s\n", options.record.c_str());
            return 2;
        }
        out.recorder = std::make_unique<InputRecorder>(*out.recordFile);
    }
    return 0;
}

SessionConfig SessionConfigFor(const Options& options, const RunInputs& inputs, uint64_t defaultSeed) {
    TraceSink* trace = inputs.trace.get();
    const std::vector<ScriptCommand>* commands = &inputs.commands;
    SessionConfig sc;
    sc.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    sc.assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    sc.scenePath = options.scene;
    sc.seed = options.seed.value_or(defaultSeed);
    if (commands) {
        // A recorded session names its seed and the preferences it started from; --seed still overrides.
        for (const ScriptCommand& c : *commands) {
            if (c.kind == ScriptCommand::Kind::Seed && !options.seed) {
                sc.seed = c.seed;
            } else if (c.kind == ScriptCommand::Kind::Pref) {
                if (!sc.startPrefs) {
                    sc.startPrefs.emplace();
                }
                (*sc.startPrefs)[c.key] = c.prefValue;
            }
        }
    }
    sc.trace = trace;
    sc.autoplay = options.autoplay;
    sc.online = !options.offline;
    sc.adLoadsFail = options.noAdFill;
    sc.cacheDir = DefaultCacheDir();
    // Before the session exists, so the line reaches the terminal (with --verbose) and not the trace.
    Log::Info("assets: " + sc.assetsDir);
    return sc;
}

void BeginRecording(RunInputs& inputs, GameSession& session, uint64_t seed) {
    if (inputs.recorder) {
        inputs.recorder->Begin(seed, session.GetEngine().GetPrefs().All());
        session.SetRecorder(inputs.recorder.get());
    }
}

} // namespace snow
