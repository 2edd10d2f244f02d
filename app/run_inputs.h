#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game_session.h"
#include "options.h"
#include "script.h"
#include "trace_sinks.h"

namespace snow {

/// What a run takes from its command line besides the game itself: the trace file and the script.
struct RunInputs {
    std::unique_ptr<FileTraceSink> trace;
    std::vector<ScriptCommand> commands;
};

/// Opens the trace file and reads the script that the options name. On failure it prints one message and returns
/// exit code 2; otherwise 0.
int OpenRunInputs(const Options& options, RunInputs& out);

/// The session the options ask for; without --seed the run uses `defaultSeed`.
SessionConfig SessionConfigFor(const Options& options, TraceSink* trace, uint64_t defaultSeed);

} // namespace snow
