#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/sdl/svg_decoder.h"

namespace snow::test {

// A picture the cost bound takes for four bands' worth of drawing (1,000 elements over 500 x 200 pixels), though
// its tiny squares draw in a few milliseconds: the bands are cut by the bound, so it is made in four.
inline std::string FourBands() {
    std::string text = R"(<svg width="500" height="200" viewBox="0 0 500 200">)";
    for (int i = 0; i < 998; ++i) { // and the root and its end: 1,000
        text += "<rect x=\"" + std::to_string(i % 500) + "\" y=\"" + std::to_string(i % 200) +
                R"(" width="1" height="1" fill="#00ff00"/>)";
    }
    return text + "</svg>";
}

/// Time that passes by the work done, for a test's lifetime: each single decode started moves the decoder's clock
/// on a second, so that its time budget runs out after a known number of bands whatever the machine's load.
class WorkClock {
public:
    explicit WorkClock(std::chrono::milliseconds budget) : m_old(SvgDecoder::Budget()) {
        SvgDecoder::SetBudget(budget);
        SvgDecoder::SetClock([] { return 1000.0 * static_cast<double>(SvgDecoder::DecodesRun()); });
    }
    ~WorkClock() {
        SvgDecoder::SetClock({});
        SvgDecoder::SetBudget(m_old);
    }
    WorkClock(const WorkClock&) = delete;
    WorkClock& operator=(const WorkClock&) = delete;

private:
    std::chrono::milliseconds m_old;
};

/// Holds every decode that begins while it is shut at its first look at the decoder's clock, until it opens.
class DecodeGate {
public:
    DecodeGate() {
        SvgDecoder::SetClock([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
            return 0.0;
        });
    }
    ~DecodeGate() {
        Open();
        SvgDecoder::SetClock({});
    }
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

} // namespace snow::test
