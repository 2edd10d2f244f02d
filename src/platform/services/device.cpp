/*
 * Answers device requests by noting them in plain fields and in the trace, without carrying them
 * out. The fields change whether or not a trace event is active, so they can be read with tracing
 * off.
 */
#include "platform/services/device.h"

#include "platform/diagnostics/trace.h"

namespace snow {

void RecordingDevice::Vibrate() {
    ++vibrations;
    auto ev = m_trace.Begin("vibrate");
}

void RecordingDevice::OpenUrl(std::string_view url) {
    lastUrl.assign(url); // reuses the capacity of the last one
    auto ev = m_trace.Begin("openurl");
    if (ev.Active()) {
        ev.W().Field("url", url);
    }
}

void RecordingDevice::Quit() {
    // Nothing in this class lowers the flag again, so one request is enough.
    m_quit = true;
    auto ev = m_trace.Begin("quit");
}

void RecordingDevice::CaptureScreen(std::string_view fileName) {
    ++captures;
    lastCapture.assign(fileName);
    auto ev = m_trace.Begin("screenshot");
    if (ev.Active()) {
        ev.W().Field("file", fileName);
    }
}

void RecordingDevice::SetClipboardText(std::string_view text) {
    clipboard.assign(text);
    auto ev = m_trace.Begin("clipboard");
    if (ev.Active()) {
        ev.W().Field("text", text);
    }
}

} // namespace snow
