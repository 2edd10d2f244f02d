#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics/json_writer.h"

namespace snow {

/// Receives finished trace lines (one JSON object each, without the newline).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void WriteLine(std::string_view line) = 0;
};

/// The event trace: JSON Lines with the time and frame of each event. Without a sink nothing is built, so tracing
/// costs nothing when it is off.
class Trace {
public:
    /// Builds one event; the line is written when the builder goes out of scope.
    class Event {
    public:
        Event(Trace* trace, std::string_view ev);
        ~Event();
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;
        [[nodiscard]] bool Active() const { return m_trace != nullptr; }
        /// The writer, positioned inside the event object; add fields with Key/Field.
        JsonWriter& W() { return m_writer; }

    private:
        Trace* m_trace;
        std::string* m_buffer;
        JsonWriter m_writer;
    };

    void SetSink(TraceSink* sink) { m_sink = sink; }
    [[nodiscard]] bool Enabled() const { return m_sink != nullptr; }
    void SetClock(double unscaledNow, uint64_t frame) {
        m_now = unscaledNow;
        m_frame = frame;
    }
    Event Begin(std::string_view ev) { return Event(Enabled() ? this : nullptr, ev); }

private:
    std::string* Acquire();
    void ReleaseBuffer() { --m_depth; }

    TraceSink* m_sink = nullptr;
    // One buffer per nesting level: an event may be built while another is (a log line inside a handler that is
    // being traced), and buffers keep their capacity across frames.
    std::string m_buffers[4];
    std::string m_overflow;
    int m_depth = 0;
    double m_now = 0.0;
    uint64_t m_frame = 0;
};

} // namespace snow
