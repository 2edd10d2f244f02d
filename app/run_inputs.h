#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "game_session.h"
#include "input_recorder.h"
#include "options.h"
#include "script.h"
#include "trace_sinks.h"

namespace snow {

/// What a run takes from its command line besides the game itself: the trace file and the script.
struct RunInputs {
    std::unique_ptr<FileTraceSink> trace;
    std::vector<ScriptCommand> commands;
    std::unique_ptr<std::ofstream> recordFile;
    std::unique_ptr<InputRecorder> recorder; ///< with --record
};

/// Starts the record (the seed and the preferences the session opened with) and hands it to the session.
void BeginRecording(RunInputs& inputs, GameSession& session, uint64_t seed);

/// Opens the trace and record files and reads the script that the options name. On failure it prints one message and returns
/// exit code 2; otherwise 0.
int OpenRunInputs(const Options& options, RunInputs& out);

/// Whether the game is played by a script or, headless, by the bot: such a run is a replay or a test, not the
/// player's game, so it keeps its preferences in memory unless --data-dir names a folder.
bool DrivenRun(const Options& options);

/// The session the options ask for; without --seed the run uses `defaultSeed`.
/// A script's seed and starting preferences (a recorded session's) apply too. A driven run (see `DrivenRun`)
/// without --data-dir has no data folder: its store starts from the script's preferences, or empty.
SessionConfig SessionConfigFor(const Options& options, const RunInputs& inputs, uint64_t defaultSeed);

} // namespace snow
