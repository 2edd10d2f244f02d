#pragma once

#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/services/services.h"

namespace snow {

/// The title screen's board of the best scores this device has submitted: each time the panel shows, it fills its
/// rows from the leaderboard, best first. Each row holds a "Score" and a "Date" text; rows without an entry hide,
/// and `empty` shows while there is none at all.
class LeaderboardPanel final : public Behaviour {
    SNOW_COMPONENT(LeaderboardPanel)
public:
    void reflect(Reflector& r) override;
    void OnEnable() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    void Refresh();

    std::string board = "highscore";
    std::vector<ObjectRef> rows;
    ObjectRef empty;

private:
    std::vector<LeaderboardEntry> m_entries;
};

} // namespace snow
