#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace snow {

/// A provider's event: every handler subscribed to it is called, in the order subscribed, each time it fires.
/// Providers fire events only from the engine's delivery point of the frame, never inside the call that caused them.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    AdEvent& operator+=(Handler handler) {
        m_handlers.push_back(std::move(handler));
        return *this;
    }
    void Invoke(Args... args) const {
        // A handler may subscribe another one; that one hears the next firing, not this one.
        const size_t count = m_handlers.size();
        for (size_t i = 0; i < count; ++i) {
            m_handlers[i](args...);
        }
    }
    void Clear() { m_handlers.clear(); }
    [[nodiscard]] size_t HandlerCount() const { return m_handlers.size(); }

private:
    std::vector<Handler> m_handlers;
};

} // namespace snow
