#include "platform/diagnostics/trace.h"

namespace snow {

namespace {
std::string& Unused() {
    static std::string unused;
    return unused;
}
} // namespace

std::string* Trace::Acquire() {
    int depth = m_depth++;
    if (depth < 4) {
        return &m_buffers[depth];
    }
    return &m_overflow;
}

Trace::Event::Event(Trace* trace, std::string_view ev)
    : m_trace(trace), m_buffer(trace ? trace->Acquire() : &Unused()), m_writer(*m_buffer) {
    if (!m_trace) {
        return;
    }
    m_buffer->clear();
    m_writer.BeginObject();
    m_writer.FieldFloat("t", m_trace->m_now);
    m_writer.Field("frame", static_cast<int64_t>(m_trace->m_frame));
    m_writer.Field("ev", ev);
}

Trace::Event::~Event() {
    if (!m_trace) {
        // Fields written to an event nobody receives land in the shared spare buffer; dropping them keeps it from
        // growing for as long as the game runs.
        m_buffer->clear();
        return;
    }
    m_writer.EndObject();
    m_trace->m_sink->WriteLine(*m_buffer);
    m_trace->ReleaseBuffer();
}

} // namespace snow
