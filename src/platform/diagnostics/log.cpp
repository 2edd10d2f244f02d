/*
 * Hands each line to the sinks in one shared list, at once and in the caller's thread. A capture
 * is such a sink, and its queries scan the lines it has kept.
 */
#include "platform/diagnostics/log.h"

#include <algorithm>
#include <string>

namespace snow {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

std::vector<LogSink*>& Log::Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}

void Log::Write(LogLevel level, std::string_view message) {
    for (LogSink* sink : Sinks()) {
        sink->OnLog(level, message);
    }
}

void Log::AddSink(LogSink* sink) { Sinks().push_back(sink); }

// Drops each entry equal to the pointer, so a sink added twice is gone after one call; an unknown
// one changes nothing.
void Log::RemoveSink(LogSink* sink) {
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.level == level; }));
}

bool LogCapture::Contains(std::string_view text) const { return CountContaining(text) > 0; }

// Counts lines, not occurrences: "a b a" counts once for "a". Empty text matches each line.
int LogCapture::CountContaining(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) {
        return l.message.find(text) != std::string::npos;
    }));
}

} // namespace snow
