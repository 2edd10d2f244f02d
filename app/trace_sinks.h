#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics/log.h"
#include "platform/diagnostics/trace.h"

namespace snow {

/// Writes trace lines to a file, one JSON object a line.
class FileTraceSink final : public TraceSink {
public:
    explicit FileTraceSink(const std::string& path);
    ~FileTraceSink() override;
    FileTraceSink(const FileTraceSink&) = delete;
    FileTraceSink& operator=(const FileTraceSink&) = delete;
    [[nodiscard]] bool IsOpen() const { return m_file != nullptr; }
    void WriteLine(std::string_view line) override;

private:
    std::FILE* m_file = nullptr;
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
