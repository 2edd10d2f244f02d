#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "game_session.h"
#include "menus/menu_manager.h"
#include "platform/scene/scene_object.h"
#include "trace_sinks.h"

namespace snow::test {

/// The default scene, headless, with every trace line kept: what the screen tests drive and look at. Offline
/// unless asked otherwise, so that no advertisement shows; online, every house ad fills.
class ScreenSession {
public:
    explicit ScreenSession(uint64_t seed = 1, bool online = false) : m_session(Config(seed, online)) {}

    /// Loads the scene and runs the first frame, so the title screen has started.
    [[nodiscard]] bool Start() {
        if (!m_session.Load()) {
            ADD_FAILURE() << m_session.LoadError();
            return false;
        }
        m_session.RunFrames(1);
        return true;
    }

    GameSession& Session() { return m_session; }
    Engine& GetEngine() { return m_session.GetEngine(); }
    MemoryTraceSink& Sink() { return m_sink; }
    [[nodiscard]] double ScaledNow() { return GetEngine().GetClock().now; }

    [[nodiscard]] SceneObject* Find(const std::string& path) { return GetEngine().GetScene().FindPath(path); }
    [[nodiscard]] bool IsShown(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    [[nodiscard]] std::vector<GameState> Stack() { return MenuManager::Instance()->navigationStack; }
    [[nodiscard]] GameState Top() { return MenuManager::Instance()->NavigationStackPeek(); }

    /// Runs frames until the scaled clock reaches `scaledTime`.
    void RunUntil(double scaledTime) {
        while (ScaledNow() < scaledTime && !m_session.Finished()) {
            m_session.Frame();
        }
    }

    /// Trace lines written from now on, for "what happened since" checks.
    [[nodiscard]] size_t Mark() const { return m_sink.lines.size(); }
    [[nodiscard]] std::vector<std::string> Since(size_t mark, const std::string& fragment = "") const {
        std::vector<std::string> out;
        for (size_t i = mark; i < m_sink.lines.size(); ++i) {
            if (m_sink.lines[i].find(fragment) != std::string::npos) {
                out.push_back(m_sink.lines[i]);
            }
        }
        return out;
    }
    /// Full-screen advertisements asked of the ad controller (it logs one line for each, whatever it then shows).
    [[nodiscard]] size_t AdRequestsSince(size_t mark) const {
        return Since(mark, "How Many Times AD is Callled").size();
    }
    /// Sound requests other than the per-frame volume rule.
    [[nodiscard]] std::vector<std::string> SoundsSince(size_t mark) const {
        std::vector<std::string> out;
        for (const std::string& l : Since(mark, "\"ev\":\"sound\"")) {
            if (l.find("\"op\":\"volume\"") == std::string::npos) {
                out.push_back(l);
            }
        }
        return out;
    }

private:
    SessionConfig Config(uint64_t seed, bool online) {
        SessionConfig cfg;
        cfg.trace = &m_sink;
        cfg.seed = seed;
        cfg.online = online;
        return cfg;
    }

    MemoryTraceSink m_sink; // declared first: the session writes into it until it is gone
    GameSession m_session;
};

} // namespace snow::test
