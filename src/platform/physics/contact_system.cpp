/*
 * Compares the registered shapes pair by pair on each `Step` and reports an overlap once, when it
 * begins. `m_current` holds the pairs touching after the last step and is what makes a contact new
 * or old. Overlaps are collected first and behaviours called afterwards, so their code cannot
 * disturb the pair loops. The shape pointers are not owned, so `Flush` has to drop destroyed
 * shapes while they can still be read.
 */
#include "platform/physics/contact_system.h"

#include <algorithm>

#include "platform/physics/box_trigger.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene_object.h"

namespace snow {

namespace {
bool HasContactListener(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        const Behaviour* b = c->AsBehaviour();
        if (b && b->WantsContacts()) {
            return true;
        }
    }
    return false;
}
} // namespace

ContactSystem::ContactSystem() {
    m_triggers.reserve(64);
    m_current.reserve(64);
    m_next.reserve(64);
    m_started.reserve(16);
    m_listens.reserve(64);
    m_live.reserve(64);
    m_rects.reserve(64);
}

void ContactSystem::Flush() {
    std::erase_if(m_triggers, [](BoxTrigger* t) { return t->IsDestroyed(); });
    // One destroyed shape ends the pair; a pair left behind would hold a dangling pointer once the
    // shape is freed.
    std::erase_if(m_current, [](const Pair& p) { return p.a->IsDestroyed() || p.b->IsDestroyed(); });
}

bool ContactSystem::WasTouching(const BoxTrigger* a, const BoxTrigger* b) const {
    // Matches either order, so a pair counts as the same whichever shape comes first.
    return std::any_of(m_current.begin(), m_current.end(),
                       [&](const Pair& p) { return (p.a == a && p.b == b) || (p.a == b && p.b == a); });
}

void ContactSystem::Deliver(BoxTrigger& self, BoxTrigger& other) {
    SceneObject& o = self.Object();
    // Indexed, with the size read again on each pass, because `OnContact` may change the component
    // list and would invalidate an iterator.
    for (size_t i = 0; i < o.Components().size(); ++i) {
        Behaviour* b = o.Components()[i]->AsBehaviour();
        // Checked for each behaviour, since an earlier one may have disabled this one or destroyed
        // the other shape.
        if (b && b->WantsContacts() && b->IsActiveAndEnabled() && !other.IsDestroyed()) {
            b->OnContact(other);
        }
    }
}

void ContactSystem::Step() {
    m_next.clear();
    m_started.clear();
    const size_t n = m_triggers.size();
    m_listens.resize(n);
    m_live.resize(n);
    m_rects.resize(n);
    // Each shape's state and world rectangle once, not once per pair.
    for (size_t i = 0; i < n; ++i) {
        BoxTrigger* t = m_triggers[i];
        m_live[i] = static_cast<char>(!t->IsDestroyed() && t->IsActiveAndEnabled());
        m_listens[i] = static_cast<char>(m_live[i] && HasContactListener(t->Object()));
        if (m_live[i]) {
            m_rects[i] = t->WorldRect();
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!m_live[i]) {
            continue;
        }
        BoxTrigger* a = m_triggers[i];
        const Rect& ra = m_rects[i];
        for (size_t j = i + 1; j < n; ++j) {
            // Pairs with no listener on either side are not recorded at all. If one side starts to
            // listen during an overlap, the next step therefore reports it as a new contact.
            if (!m_live[j] || (!m_listens[i] && !m_listens[j])) {
                continue;
            }
            BoxTrigger* b = m_triggers[j];
            // Shapes on the same object do not touch each other.
            if (&b->Object() == &a->Object()) {
                continue;
            }
            if (ra.Overlaps(m_rects[j])) {
                m_next.push_back({a, b});
                if (!WasTouching(a, b)) {
                    m_started.push_back({a, b});
                }
            }
        }
    }
    // Swapped only after the loops, because `WasTouching` needs the previous step's pairs. A pair
    // that no longer overlaps is simply absent and can start again later.
    std::swap(m_current, m_next);
    // Every contact of this step is delivered, even when an earlier one switched a shape off.
    for (const Pair& p : m_started) {
        if (!p.a->IsDestroyed() && !p.b->IsDestroyed()) {
            Deliver(*p.a, *p.b);
        }
        // Tested again because the first delivery may have destroyed either shape.
        if (!p.a->IsDestroyed() && !p.b->IsDestroyed()) {
            Deliver(*p.b, *p.a);
        }
    }
}

} // namespace snow
