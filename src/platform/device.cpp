/*
 * Records each device request in fields and as a trace event, and carries none of them out here.
 */
#include "platform/device.h"

#include "platform/trace.h"

namespace snow {

void RecordingDevice::Vibrate() {
    ++vibrations;
    auto ev = m_trace.Begin("vibrate");
}

void RecordingDevice::OpenUrl(std::string_view url) {
    lastUrl = std::string(url);
    auto ev = m_trace.Begin("openurl");
    ev.W().Field("url", url);
}

void RecordingDevice::Quit() {
    m_quit = true;
    auto ev = m_trace.Begin("quit");
}

void RecordingDevice::CaptureScreen(std::string_view fileName) {
    ++captures;
    // Each capture overwrites this name; the earlier ones remain in the trace events.
    lastCapture = std::string(fileName);
    auto ev = m_trace.Begin("screenshot");
    ev.W().Field("file", fileName);
}

} // namespace snow
