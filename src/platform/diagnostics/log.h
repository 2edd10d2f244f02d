#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snow {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] const char* LogLevelName(LogLevel level);

/// Receives every log line. Sinks are called on the main thread, in the order they were added.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void OnLog(LogLevel level, std::string_view message) = 0;
};

/// The engine log. Lines go to every registered sink; with no sink they go nowhere.
class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

private:
    static std::vector<LogSink*>& Sinks();
};

/// Keeps lines in memory; tests use it to assert the one line a broken precondition logs.
class LogCapture final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string message;
    };
    LogCapture() { Log::AddSink(this); }
    ~LogCapture() override { Log::RemoveSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void OnLog(LogLevel level, std::string_view message) override { lines.push_back({level, std::string(message)}); }
    [[nodiscard]] int Count(LogLevel level) const;
    [[nodiscard]] bool Contains(std::string_view text) const;
    [[nodiscard]] int CountContaining(std::string_view text) const;

    std::vector<Line> lines;
};

} // namespace snow
