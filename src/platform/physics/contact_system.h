#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

namespace snow {

class BoxTrigger;

/// Finds trigger shapes that start to overlap and runs the contact steps of the behaviours on both objects.
class ContactSystem {
public:
    ContactSystem();
    void Add(BoxTrigger* trigger) { m_triggers.push_back(trigger); }
    /// Drops destroyed shapes; called once per frame after destroys.
    void Flush();
    void Step();
    [[nodiscard]] size_t ContactCount() const { return m_current.size(); }

private:
    struct Pair {
        BoxTrigger* a;
        BoxTrigger* b;
    };
    [[nodiscard]] bool WasTouching(const BoxTrigger* a, const BoxTrigger* b) const;
    static void Deliver(BoxTrigger& self, BoxTrigger& other);
    std::vector<BoxTrigger*> m_triggers;
    std::vector<Pair> m_current;
    std::vector<Pair> m_next;
    std::vector<Pair> m_started;
    std::vector<char> m_listens;
    std::vector<char> m_live;
    std::vector<Rect> m_rects;
};

} // namespace snow
