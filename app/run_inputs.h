#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game_session.h"
#include "input_recorder.h"
#include "options.h"
#include "output_file.h"
#include "script.h"
#include "trace_sinks.h"

namespace snow {

/// What a run takes from its command line besides the game itself: the trace file and the script.
struct RunInputs {
    std::unique_ptr<FileTraceSink> trace;
    std::vector<ScriptCommand> commands;
    std::unique_ptr<OutputFile> recordFile;
    std::unique_ptr<InputRecorder> recorder; ///< with --record
};

/// Starts the record (the seed and the preferences the session opened with) and hands it to the session.
void BeginRecording(RunInputs& inputs, GameSession& session, uint64_t seed);

/// Opens the trace and record files and reads the script that the options name. On failure it prints one message and returns
/// exit code 2; otherwise 0.
int OpenRunInputs(const Options& options, RunInputs& out);

/// Writes out what the trace still buffers, once the session is gone (its teardown's lines are the trace's last).
/// Returns `kExitUnwritten` when the trace or the record could not be written in full (each has warned, naming its
/// file, at the write that failed), else 0.
int CloseRunOutputs(RunInputs& inputs);

/// Whether this is the player's own game: in a window, played by the player. Anything else (a script, the bot, a
/// headless run) is a replay, a test or a tool, which keeps its preferences and scores in memory and writes no
/// screenshot unless --data-dir names a folder: only the player's game uses the player's data folder.
bool PlayersGame(const Options& options);

/// The session the options ask for; without --seed the run uses `defaultSeed`.
/// A script's seed and starting preferences (a recorded session's) apply too. A run that is not the player's game
/// (see `PlayersGame`) without --data-dir has no data folder: its store starts from the script's preferences, or empty.
SessionConfig SessionConfigFor(const Options& options, const RunInputs& inputs, uint64_t defaultSeed);

} // namespace snow
