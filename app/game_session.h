#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplayer.h"
#include "input_recorder.h"
#include "platform/assets/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/services/desktop/desktop_share_sheet.h"
#include "platform/services/desktop/house_ads.h"
#include "platform/services/desktop/local_leaderboard.h"
#include "script.h"
#include "trace_sinks.h"

namespace snow {

struct SessionConfig {
    std::string dataDir;   ///< empty: preferences in memory only
    std::string assetsDir; ///< empty: the built-in default
    std::string scenePath; ///< empty: scene.json in the asset folder
    uint64_t seed = 1;
    TraceSink* trace = nullptr;
    bool autoplay = false;     ///< a bot plays: it looks at the screen and feeds input before every frame
    float autoplaySlip = 0.0f; ///< the bot's chance to hesitate instead of changing lanes
    bool online = false;       ///< what the headless device answers when asked for network reachability
    bool adLoadsFail = false;  ///< every advertisement load fails, as without any ad to fill it
    std::string cacheDir;      ///< where shared screenshots go; empty: nothing is written
    /// When set, the store starts with exactly these values, unrecorded: a replayed session begins where the
    /// recorded one did, whatever the data folder holds.
    std::optional<std::map<std::string, int32_t, std::less<>>> startPrefs;
};

/// The folder with scene.json and sprites/: `share/snowlane` beside the binary's own folder when the game is
/// installed there, else the source tree the build came from.
std::string DefaultAssetsDir();
/// The generated sounds: `sounds/` of the asset folder when it holds them (an installed game), else the folder
/// where the build writes them.
std::string SoundsDirFor(const std::string& assetsDir);

/// What a session came to, for a player who watched the bot or ran a script.
struct SessionSummary {
    int32_t runs = 0;                     ///< runs started
    int32_t bestDistance = 0;             ///< the saved best, in metres
    std::optional<int32_t> distanceSoFar; ///< the run still going, in metres
    int32_t coinsEarned = 0;              ///< since the scene was loaded
    int32_t coins = 0;                    ///< in the purse now
};

/// One running game: the engine, its scene and the script that drives it. The executable and the tests share it.
class GameSession {
public:
    explicit GameSession(SessionConfig config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Loads the scene; false (with the message in LoadError) when it cannot be loaded or another game holds the
    /// data folder.
    bool Load();
    /// The saves nothing waits on (a run's coins, a best distance, a new board entry) are written by workers from
    /// now on, so that no frame waits on the disk; closing the session writes what is pending.
    void WriteSavesBehind();
    [[nodiscard]] const std::string& LoadError() const { return m_loadError; }

    void SetScript(std::vector<ScriptCommand> commands);
    /// Runs the script commands that are due, then one frame of `dt` seconds.
    void Frame(float dt = 1.0f / 60.0f);
    /// Frames until that much more unscaled time has passed (or the game quits).
    void RunSeconds(double seconds, float dt = 1.0f / 60.0f);
    void RunFrames(int64_t frames, float dt = 1.0f / 60.0f);
    [[nodiscard]] bool Finished() const;

    /// Writes the closing "end" event: the navigation stack and every preference.
    void WriteEnd();
    [[nodiscard]] SessionSummary Summary() const;
    /// The "dump" event for a target (component type name or object path); false when there is no such target.
    bool Dump(const std::string& target);
    /// Calls a public handler by "TARGET.Handler" with an optional argument (an integer or a GameState name).
    bool Call(const std::string& target, const std::string& handler, const std::string& arg, bool hasArg);
    /// A player's tap on the object at that path.
    bool Click(const std::string& path);

    /// Finds a component by type name (first live, active instance) or an object path's first component.
    [[nodiscard]] SceneObject* FindTarget(const std::string& target) const;

    [[nodiscard]] Engine& GetEngine() { return *m_engine; }
    /// The bot, when the session plays by itself.
    [[nodiscard]] Autoplayer* GetAutoplayer() { return m_bot.get(); }
    [[nodiscard]] double Now() const { return m_engine->GetClock().unscaledNow; }
    void SetShotHandler(std::function<bool(const std::string&)> handler) { m_shot = std::move(handler); }
    /// Writes every frame's input and the script's calls and dumps as a replayable script (nullptr: none).
    void SetRecorder(InputRecorder* recorder) { m_recorder = recorder; }
    /// Runs after every frame's step, once its picture is drawn.
    void SetFrameEnd(std::function<void()> hook) { m_frameEnd = std::move(hook); }

private:
    void RunDueCommands();
    /// Replaces the loaded scene after a frame in which the game asked for another one.
    void LoadRequestedScene(const std::string& name);

    SessionConfig m_config;
    std::unique_ptr<Engine> m_engine;
    // The desktop's providers, which headless runs use too; they go after the engine (see the destructor).
    std::unique_ptr<HouseAds> m_ads;
    std::unique_ptr<LocalLeaderboard> m_board;
    std::unique_ptr<DesktopShareSheet> m_share;
    std::unique_ptr<TraceLogSink> m_traceLog;
    std::unique_ptr<Autoplayer> m_bot;
    std::vector<ScriptCommand> m_script;
    size_t m_next = 0;
    std::vector<std::string> m_pendingReleases;
    std::function<bool(const std::string&)> m_shot;
    std::function<void()> m_frameEnd;
    std::string m_loadError;
    std::string m_openError;
    int32_t m_coinsAtLoad = 0;
    InputRecorder* m_recorder = nullptr;
    float m_step = 0.0f; ///< a script's frame step; 0: the caller's
    bool m_quit = false;
};

} // namespace snow
