#include "trace_sinks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/diagnostics/shown_text.h"

namespace snow {

FileTraceSink::FileTraceSink(std::unique_ptr<OutputFile> out, std::string name)
    : m_out(std::move(out)), m_name(std::move(name)) {}

void FileTraceSink::WriteLine(std::string_view line) {
    // The warning below is itself a log line, which comes back here as a trace line: it is dropped with the rest.
    if (m_failed) {
        return;
    }
    m_out->write(line.data(), static_cast<std::streamsize>(line.size()));
    m_out->put('\n');
    if (!m_started) {
        // The first line is written at once, so that a file that cannot take it says so at the start.
        m_started = true;
        m_out->flush();
    }
    Check();
}

bool FileTraceSink::Finish() {
    if (!m_failed) {
        m_out->flush();
        Check();
    }
    return !m_failed;
}

void FileTraceSink::Check() {
    if (m_failed || m_out->good()) {
        return;
    }
    m_failed = true;
    const int error = m_out->Error();
    Log::Warning("cannot write the trace " + ShownText(m_name) + " (" +
                 (error != 0 ? std::string(std::strerror(error)) : std::string("the write failed")) +
                 "); what follows is not traced");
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
