/*
 * Copies the engine's top scores into a fixed set of scene rows whenever the panel is enabled or
 * refreshed.
 */
#include "services/leaderboard_panel.h"

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui.h"

namespace snow {

void LeaderboardPanel::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("board", board);
    r.field("rows", rows);
    r.field("empty", empty);
    r.handler("Refresh", &LeaderboardPanel::Refresh);
}

void LeaderboardPanel::OnEnable() { Refresh(); }

void LeaderboardPanel::Refresh() {
    Engine::Get().GetLeaderboard().TopScores(board, m_entries);
    for (size_t i = 0; i < rows.size(); ++i) {
        SceneObject* row = rows[i].Get();
        if (!row) {
            continue;
        }
        // With five rows and three entries, rows 0 to 2 are filled and shown while 3 and 4 are
        // hidden; entries past the last row are left out.
        const bool filled = i < m_entries.size();
        if (filled) {
            SetChildText(row, "Score", std::to_string(m_entries[i].score));
            SetChildText(row, "Date", m_entries[i].date);
        }
        row->SetActive(filled);
    }
    SetActive(empty, m_entries.empty());
}

} // namespace snow
