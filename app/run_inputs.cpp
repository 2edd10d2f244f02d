#include "run_inputs.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/shown_text.h"

namespace snow {

namespace {

/// Whether two paths name one file: the same file when both exist, else the same place once made absolute.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    std::error_code ec;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    const auto cb = ec ? std::filesystem::path() : std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

} // namespace

int OpenRunInputs(const Options& options, RunInputs& out) {
    // Opening the trace or the record empties it: one that is also the script would be gone before it is read.
    const std::pair<const char*, const std::string*> files[] = {
        {"--script", &options.script}, {"--trace", &options.trace}, {"--record", &options.record}};
    for (size_t i = 0; i < std::size(files); ++i) {
        for (size_t j = i + 1; j < std::size(files); ++j) {
            if (SameFile(*files[i].second, *files[j].second)) {
                std::fprintf(stderr, "snowlane: %s and %s name the same file %s; give each its own\n", files[i].first,
                             files[j].first, ShownText(*files[j].second).c_str());
                return 2;
            }
        }
    }
    // Both are opened before the script is read, as before, so that a refused one costs nothing else; neither ever
    // writes through a link or waits on a FIFO.
    std::string error;
    if (!options.trace.empty()) {
        std::unique_ptr<OutputFile> file = OutputFile::Open(options.trace, "the trace file", error);
        if (!file) {
            std::fprintf(stderr, "snowlane: %s\n", error.c_str());
            return 2;
        }
        out.trace = std::make_unique<FileTraceSink>(std::move(file), options.trace);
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
        out.recordFile = OutputFile::Open(options.record, "the record file", error);
        if (!out.recordFile) {
            std::fprintf(stderr, "snowlane: %s\n", error.c_str());
            return 2;
        }
        out.recorder = std::make_unique<InputRecorder>(*out.recordFile, options.record);
    }
    return 0;
}

int CloseRunOutputs(RunInputs& inputs) {
    const bool traced = !inputs.trace || inputs.trace->Finish();
    const bool recorded = !inputs.recorder || !inputs.recorder->Failed();
    return traced && recorded ? 0 : kExitUnwritten;
}

bool PlayersGame(const Options& options) {
    return !options.headless && !options.autoplay && options.script.empty();
}

SessionConfig SessionConfigFor(const Options& options, const RunInputs& inputs, uint64_t defaultSeed) {
    TraceSink* trace = inputs.trace.get();
    const std::vector<ScriptCommand>* commands = &inputs.commands;
    SessionConfig sc;
    sc.dataDir = options.dataDir.empty() && PlayersGame(options) ? DefaultDataDir() : options.dataDir;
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
