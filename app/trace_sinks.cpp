#include "trace_sinks.h"

#include <algorithm>

#include "platform/diagnostics/shown_text.h"

namespace snow {

FileTraceSink::FileTraceSink(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}

FileTraceSink::~FileTraceSink() {
    if (m_file) {
        std::fclose(m_file);
    }
}

void FileTraceSink::WriteLine(std::string_view line) {
    if (m_file) {
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
    }
}

std::vector<std::string> MemoryTraceSink::Matching(std::string_view fragment) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (l.find(fragment) != std::string::npos) {
            out.push_back(l);
        }
    }
    return out;
}

int MemoryTraceSink::Count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

void TraceLogSink::OnLog(LogLevel level, std::string_view message) {
    auto ev = m_trace.Begin("log");
    if (ev.Active()) {
        ev.W().Field("level", LogLevelName(level)).Field("msg", message);
    }
}

void ConsoleLogSink::OnLog(LogLevel level, std::string_view message) {
    if (level == LogLevel::Info && !m_verbose) {
        return;
    }
    // Log lines carry names from files and scripts: nothing in them may reach the terminal as a control byte.
    const std::string shown = ShownText(message, message.size());
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), shown.c_str());
}

} // namespace snow
