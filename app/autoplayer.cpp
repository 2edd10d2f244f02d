#include "autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace snow {

namespace {

// What a player taps on screens other than a running run, most wanted first: play again, resume a paused run,
// close a popup, skip the story, start from the title, leave a side screen.
constexpr std::array<std::string_view, 7> kTapOrder{
    "OnGameOverPlayButtonPress", "OnResumeButtonPress", "Hide",           "MoveToGamePlay",
    "OnPlayButtonPress",         "OnBackButtonPress",   "OnBackBtnPress",
};
constexpr std::array<std::string_view, 3> kLaneAnchors{"BackOne", "BackTwo", "BackThree"};

/// A lane change of a press, plus a few frames to see it settle.
constexpr float kMoveTime = 0.2f;
/// How far ahead a lane must be clear to stay in it or to end a move in it.
constexpr float kHorizon = 1.4f;
/// Slack around every danger window: the picture is wider than the part that hits.
constexpr float kMargin = 0.1f;
/// How long a slip keeps the bot from steering: long enough for the hurdle it meant to dodge to arrive.
constexpr float kHesitation = 1.2f;
/// How long the bot looks at a new screen before it taps.
constexpr double kLookTime = 0.8;
constexpr double kTapInterval = 0.5;

int TapRank(const Button& button) {
    int best = -1;
    for (const ClickBinding& b : button.onClick) {
        for (size_t i = 0; i < kTapOrder.size(); ++i) {
            if (b.handler == kTapOrder[i] && (best < 0 || static_cast<int>(i) < best)) {
                best = static_cast<int>(i);
            }
        }
    }
    return best;
}

} // namespace

Autoplayer::Autoplayer(Engine& engine, float slip, uint32_t seed)
    : m_engine(engine), m_slip(slip), m_rng(seed == 0 ? 1u : seed) {}

float Autoplayer::NextChance() {
    // xorshift32: small, and independent of the game's own generator.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
}

bool Autoplayer::Overlaps(const Window& a, float from, float to) {
    return a.enter - kMargin < to && a.exit + kMargin > from;
}

void Autoplayer::Step() {
    InputState& input = m_engine.GetInput();
    if (m_heldKey != Key::Count) {
        input.ReleaseKey(m_heldKey);
        m_heldKey = Key::Count;
    }
    m_steeredRun = false;
    if (WaitOutAd()) {
        return;
    }
    SceneObject* run = m_engine.GetScene().FindPath("Root/RunScreen");
    if (run && run->ActiveInHierarchy()) {
        const SceneObject* gameOver = run->FindChild("GameOverPopUp");
        const SceneObject* pause = run->FindChild("PauseMenu");
        const bool panelShown = (gameOver && gameOver->ActiveSelf()) || (pause && pause->ActiveSelf());
        if (!panelShown) {
            m_screenSince = -1.0;
            DriveRun(*run);
            return;
        }
    }
    TapThrough();
}

bool Autoplayer::WaitOutAd() {
    const SceneObject* ads = m_engine.GetScene().FindPath("HouseAds");
    if (!ads) {
        return false;
    }
    for (std::string_view panel : {"Interstitial", "Video"}) {
        const SceneObject* p = ads->FindChild(panel);
        if (!p || !p->ActiveSelf()) {
            continue;
        }
        // As a player would: close the ad once it can be closed, and skip a video once it can be skipped.
        const double now = m_engine.GetClock().unscaledNow;
        for (std::string_view button : {"CloseButton", "SkipButton"}) {
            const SceneObject* b = p->FindChild(button);
            if (b && b->ActiveSelf() && now - m_lastTap >= kTapInterval) {
                Tap(*b);
                m_lastTap = now;
            }
        }
        m_screenSince = -1.0;
        return true;
    }
    return false;
}

// ---- screens between runs ----

void Autoplayer::TapThrough() {
    m_vehicleSeen = false;
    const double now = m_engine.GetClock().unscaledNow;
    if (m_screenSince < 0.0) {
        m_screenSince = now;
    }
    if (now - m_screenSince < kLookTime || now - m_lastTap < kTapInterval) {
        return;
    }
    SceneObject* root = m_engine.GetScene().FindPath("Root");
    Button* button = root ? NextButton(*root) : nullptr;
    if (!button) {
        return;
    }
    if (TapRank(*button) == 0) {
        m_runsRestarted += 1;
    }
    Tap(button->Object());
    m_lastTap = now;
    m_screenSince = now;
}

Button* Autoplayer::NextButton(SceneObject& under) const {
    Button* best = nullptr;
    int bestRank = static_cast<int>(kTapOrder.size());
    // Depth-first over the shown part of the tree, without allocating.
    struct Walker {
        Engine& engine;
        Button*& best;
        int& bestRank;
        void Visit(SceneObject& o) {
            if (!o.ActiveInHierarchy()) {
                return;
            }
            if (Button* b = o.GetComponent<Button>(); b && b->IsClickable()) {
                const int rank = TapRank(*b);
                if (rank >= 0 && rank < bestRank) {
                    // Only what a tap at its centre would really reach: popups cover what lies beneath.
                    if (engine.GetUi().ButtonAt(engine.GetUi().ScreenPointOf(o)) == b) {
                        best = b;
                        bestRank = rank;
                    }
                }
            }
            for (SceneObject* child : o.Children()) {
                Visit(*child);
            }
        }
    };
    Walker{m_engine, best, bestRank}.Visit(under);
    return best;
}

void Autoplayer::Tap(const SceneObject& target) {
    // Where it is seen: the camera may be zoomed in.
    const Vec2 p = m_engine.GetUi().ScreenPointOf(target);
    InputState& input = m_engine.GetInput();
    input.PushPointer({PointerEvent::Type::Down, p});
    input.PushPointer({PointerEvent::Type::Up, p});
    m_taps += 1;
}

void Autoplayer::Press(Key key) {
    m_engine.GetInput().PressKey(key);
    m_heldKey = key;
    m_lanePresses += 1;
}

// ---- the run ----

float Autoplayer::PreviousY(ObjectId id, float y, bool& known) {
    for (size_t i = 0; i < m_trackedCount; ++i) {
        Tracked& t = m_tracked[i];
        if (t.id == id) {
            const float previous = t.y;
            t.y = y;
            t.seen = true;
            known = true;
            return previous;
        }
    }
    known = false;
    if (m_trackedCount < m_tracked.size()) {
        m_tracked[m_trackedCount++] = {id, y, true};
    }
    return y;
}

void Autoplayer::ObserveLanes(SceneObject& lanes, const SceneObject& vehicle, float dt) {
    for (LaneView& v : m_view) {
        v = LaneView{};
    }
    for (size_t i = 0; i < m_trackedCount; ++i) {
        m_tracked[i].seen = false;
    }
    const BoxTrigger* own = vehicle.GetComponent<BoxTrigger>();
    const Rect body = own ? own->WorldRect() : Rect{vehicle.Position().x, vehicle.Position().y, 110.0f, 190.0f};
    const float bodyTop = body.cy + body.h * 0.5f;
    const float bodyBottom = body.cy - body.h * 0.5f;

    auto look = [&](SceneObject& o) {
        if (!o.ActiveInHierarchy() || &o == &vehicle) {
            return;
        }
        const BoxTrigger* shape = o.GetComponent<BoxTrigger>();
        if (!shape || !shape->IsEnabled()) {
            return;
        }
        const Rect r = shape->WorldRect();
        if (r.w <= 0.5f || r.h <= 0.5f) {
            return; // a collected can shrinks away
        }
        bool known = false;
        const float previous = PreviousY(o.Id(), r.cy, known);
        const bool onScreen =
            std::fabs(r.cy) - r.h * 0.5f < kHalfScreenHeight && std::fabs(r.cx) - r.w * 0.5f < kHalfScreenWidth;
        if (!known || !onScreen) {
            return;
        }
        const float speed = (previous - r.cy) / dt;
        if (speed < 1.0f) {
            return; // resting, or just put back at the top of its lane
        }
        const float exit = (r.cy + r.h * 0.5f - bodyBottom) / speed;
        if (exit < 0.0f) {
            return; // already past
        }
        const float enter = std::max(0.0f, (r.cy - r.h * 0.5f - bodyTop) / speed);
        int lane = 0;
        for (int i = 1; i < kLanes; ++i) {
            if (std::fabs(r.cx - m_laneX[static_cast<size_t>(i)]) <
                std::fabs(r.cx - m_laneX[static_cast<size_t>(lane)])) {
                lane = i;
            }
        }
        LaneView& view = m_view[static_cast<size_t>(lane)];
        if (o.CompareTag("fuel")) {
            if (view.fuelEnter < 0.0f || enter < view.fuelEnter) {
                view.fuelEnter = enter;
                view.fuelExit = exit;
            }
        } else if (view.dangerCount < view.danger.size()) {
            view.danger[view.dangerCount++] = {enter, exit};
        }
    };
    for (SceneObject* child : lanes.Children()) {
        if (child->Name() == "Vehicles") {
            continue;
        }
        look(*child);
        for (SceneObject* grandchild : child->Children()) {
            look(*grandchild);
        }
    }
    // Forget what is gone (each run brings fresh copies of the hurdles).
    size_t kept = 0;
    for (size_t i = 0; i < m_trackedCount; ++i) {
        if (m_tracked[i].seen) {
            m_tracked[kept++] = m_tracked[i];
        }
    }
    m_trackedCount = kept;
}

int Autoplayer::ChooseLane(int current, float dt) const {
    const float move = kMoveTime + 3.0f * dt;
    int best = current;
    float bestScore = -std::numeric_limits<float>::infinity();
    // The current lane is tried first, so that a tie keeps the vehicle where it is.
    const std::array<int, kLanes> order{current, (current + 1) % kLanes, (current + 2) % kLanes};
    for (int target : order) {
        const int steps = std::abs(target - current);
        const int dir = target > current ? 1 : -1;
        bool safe = true;
        float firstHit = std::numeric_limits<float>::infinity();
        for (int k = 0; k <= steps; ++k) {
            const int lane = current + dir * k;
            float from = 0.0f;
            float to = kHorizon;
            if (steps > 0) {
                from = k == 0 ? 0.0f : static_cast<float>(k) * move - 0.35f * move;
                to = k == steps ? static_cast<float>(k) * move + kHorizon : static_cast<float>(k) * move + 0.65f * move;
            }
            const LaneView& view = m_view[static_cast<size_t>(lane)];
            for (size_t i = 0; i < view.dangerCount; ++i) {
                if (Overlaps(view.danger[i], from, to)) {
                    safe = false;
                    firstHit = std::min(firstHit, std::max(view.danger[i].enter, from));
                }
            }
        }
        float score = 0.0f;
        if (safe) {
            const LaneView& end = m_view[static_cast<size_t>(target)];
            const float arrive = static_cast<float>(steps) * move;
            score = 100.0f - static_cast<float>(steps);
            if (end.fuelEnter >= 0.0f && end.fuelEnter < 2.0f && end.fuelExit > arrive) {
                score += 10.0f;
            }
        } else {
            score = firstHit; // nothing is clear: put the hit off as long as possible
        }
        if (score > bestScore) {
            bestScore = score;
            best = target;
        }
    }
    return best;
}

void Autoplayer::DriveRun(SceneObject& runScreen) {
    SceneObject* lanes = runScreen.FindChild("Lanes");
    SceneObject* vehicles = lanes ? lanes->FindChild("Vehicles") : nullptr;
    if (!vehicles) {
        return;
    }
    for (size_t i = 0; i < kLaneAnchors.size(); ++i) {
        if (const SceneObject* anchor = lanes->FindChild(kLaneAnchors[i])) {
            m_laneX[i] = anchor->Position().x;
        }
    }
    std::sort(m_laneX.begin(), m_laneX.end());
    SceneObject* vehicle = nullptr;
    for (SceneObject* v : vehicles->Children()) {
        if (v->ActiveInHierarchy() && v->GetComponent<BoxTrigger>()) {
            vehicle = v;
            break;
        }
    }
    const float dt = m_engine.GetClock().deltaTime;
    if (!vehicle || dt <= 0.0f) {
        return; // between runs, or paused
    }
    m_steeredRun = true;
    ObserveLanes(*lanes, *vehicle, dt);

    const float x = vehicle->Position().x;
    const bool sameVehicle = m_vehicleSeen && m_vehicle == vehicle->Id();
    const bool still = sameVehicle && std::fabs(x - m_vehicleX) < 0.5f;
    m_vehicle = vehicle->Id();
    m_vehicleX = x;
    m_vehicleSeen = true;
    if (m_waitFrames > 0) {
        --m_waitFrames;
        return;
    }
    int current = 0;
    for (int i = 1; i < kLanes; ++i) {
        if (std::fabs(x - m_laneX[static_cast<size_t>(i)]) < std::fabs(x - m_laneX[static_cast<size_t>(current)])) {
            current = i;
        }
    }
    // Pressing again while a lane change is under way would turn it round half-way.
    if (!still || std::fabs(x - m_laneX[static_cast<size_t>(current)]) > 1.5f) {
        return;
    }
    const int target = ChooseLane(current, dt);
    if (target != current && m_slip > 0.0f && NextChance() < m_slip) {
        m_waitFrames = static_cast<int>(std::ceil(kHesitation / dt));
        return;
    }
    if (target < current) {
        Press(Key::Left);
        m_waitFrames = 2;
    } else if (target > current) {
        Press(Key::Right);
        m_waitFrames = 2;
    }
}

} // namespace snow
