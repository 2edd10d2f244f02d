#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"
#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"

namespace snow {

/// Writes trace lines to a file, one JSON object a line. A write that fails is one warning naming the file, at
/// once; the rest of the trace is dropped, and `Failed` tells the run to end with its own exit code.
class FileTraceSink final : public TraceSink {
public:
    /// `name` names the file in the warning.
    FileTraceSink(std::unique_ptr<OutputFile> out, std::string name);
    void WriteLine(std::string_view line) override;
    /// Writes out what is still buffered. False when any of the trace could not be written.
    bool Finish();
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    void Check();

    std::unique_ptr<OutputFile> m_out;
    std::string m_name;
    bool m_started = false;
    bool m_failed = false;
};

/// Keeps trace lines in memory (tests).
class MemoryTraceSink final : public TraceSink {
public:
    void WriteLine(std::string_view line) override { lines.emplace_back(line); }
    [[nodiscard]] std::vector<std::string> Matching(std::string_view fragment) const;
    [[nodiscard]] int Count(std::string_view fragment) const;
    std::vector<std::string> lines;
};

/// Sends every log line into the trace as an "ev":"log" event.
class TraceLogSink final : public LogSink {
public:
    explicit TraceLogSink(Trace& trace) : m_trace(trace) {}
    void OnLog(LogLevel level, std::string_view message) override;

private:
    Trace& m_trace;
};

/// Prints warnings and errors (or every line, when verbose) to stderr.
class ConsoleLogSink final : public LogSink {
public:
    explicit ConsoleLogSink(bool verbose) : m_verbose(verbose) {}
    void OnLog(LogLevel level, std::string_view message) override;

private:
    bool m_verbose;
};

} // namespace snow
