/*
 * Sets up one game session and drives it frame by frame. The constructor settles the folders,
 * builds the engine, and attaches the trace, the preference store and the desktop providers; Load
 * then brings in the scene, and Frame does the rest. Each frame first turns due script commands
 * into queued input or direct calls, then lets the bot add its input, records the result, steps
 * the engine and finally serves a scene change the game asked for. Log sink, providers and bot all
 * work on the one engine the session owns, so construction and teardown order matter. Script
 * failures are logged and do not stop the session.
 */
#include "game_session.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/game_manager.h"
#include "core/game_state.h"
#include "core/preference_keys.h"
#include "game_components.h"
#include "menus/menu_manager.h"
#include "platform/assets/confined_path.h"
#include "platform/diagnostics/json_writer.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/scene/field_util.h"
#include "platform/scene/scene_object.h"
#include "platform/engine/sound_files.h"
#include "platform/ui/ui_input.h"
#include "run/ship_collision.h"

namespace snow {

namespace {

// A name the Key table does not hold becomes Escape, with no message, so a misspelt key in a
// script acts as an Escape press.
Key KeyFromName(const std::string& name) {
    int k = EnumTraits<Key>::Info().Find(name);
    return k < 0 ? Key::Escape : static_cast<Key>(k);
}

/// The installed asset folder, found from the binary's own place (`<prefix>/bin` to `<prefix>/share/snowlane`), so
/// that a moved prefix still works; empty when the binary has no such folder beside it (it runs from its build).
std::string InstalledAssetsDir() {
    namespace fs = std::filesystem;
    // The error_code overloads report failure through ec instead of throwing, so a system without
    // /proc gives the empty result.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        return {};
    }
    const fs::path share = (self.parent_path() / SNOWLANE_ASSETS_FROM_BIN).lexically_normal();
    return fs::is_regular_file(share / "scene.json", ec) ? share.string() : std::string();
}

bool HasSounds(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing or unreadable folder sets ec and the loop body never runs, giving false. Stepping
    // with increment(ec) rather than ++ keeps a read error in the middle of the listing from
    // throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == kSoundFiles.extension) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string DefaultAssetsDir() {
    if (std::string installed = InstalledAssetsDir(); !installed.empty()) {
        return installed;
    }
    return SNOWLANE_SOURCE_ASSETS;
}

std::string SoundsDirFor(const std::string& assetsDir) {
    const std::string own = assetsDir + "/sounds";
    return HasSounds(own) ? own : std::string(SNOWLANE_BUILD_ASSETS) + "/sounds";
}

GameSession::GameSession(SessionConfig config) : m_config(std::move(config)) {
    if (m_config.assetsDir.empty()) {
        m_config.assetsDir = DefaultAssetsDir();
    }
    // Must follow the assetsDir default above, since the scene path is built from it.
    if (m_config.scenePath.empty()) {
        m_config.scenePath = m_config.assetsDir + "/scene.json";
    }
    RegisterGameComponents();
    EngineConfig ec;
    ec.assetsDir = m_config.assetsDir;
    ec.seed = m_config.seed;
    ec.cacheDir = m_config.cacheDir;
    // The trace goes on before the store opens, so that a warning about a corrupt store is traced too.
    ec.dataDir = "";
    m_engine = std::make_unique<Engine>(ec);
    if (m_config.trace) {
        m_engine->GetTrace().SetSink(m_config.trace);
        m_traceLog = std::make_unique<TraceLogSink>(m_engine->GetTrace());
        Log::AddSink(m_traceLog.get());
    }
    // A refused store does not fail the constructor. The message waits in m_openError, which keeps
    // the board closed below and makes Load return false.
    if (!m_config.dataDir.empty()) {
        if (!m_engine->GetPrefs().Open(m_config.dataDir)) {
            m_openError = m_engine->GetPrefs().OpenError();
        }
    }
    // The trace is unhooked while the values are swapped in, so that they are not traced as
    // changes the game made, and hooked up again for everything after.
    if (m_config.startPrefs) {
        PreferenceStore& prefs = m_engine->GetPrefs();
        prefs.SetTrace(nullptr);
        prefs.Replace(*m_config.startPrefs);
        prefs.SetTrace(&m_engine->GetTrace());
    }
    m_engine->GetRecordingDevice()->networkReachable = m_config.online;
    // The engine gets plain pointers to the ads, the board and the share sheet, while the session
    // owns them. They have to stay alive for as long as the engine does.
    m_ads = std::make_unique<HouseAds>(*m_engine);
    m_ads->SetFailEveryLoad(m_config.adLoadsFail);
    m_engine->SetAds(m_ads.get());
    m_engine->SetVideoAds(m_ads.get());
    m_board = std::make_unique<LocalLeaderboard>(m_engine->GetTrace());
    // The board shares the preferences' folder and so their lock: a start that was refused it never reads,
    // moves or tidies, for its files are the running game's.
    if (!m_config.dataDir.empty() && m_openError.empty()) {
        m_board->Open(m_config.dataDir);
    }
    m_engine->SetLeaderboard(m_board.get());
    m_share = std::make_unique<DesktopShareSheet>(*m_engine);
    m_engine->SetShareSheet(m_share.get());
    // The bot takes its seed from the low 32 bits of the session's, so two seeds that differ only
    // above those bits give it the same one.
    if (m_config.autoplay) {
        m_bot = std::make_unique<Autoplayer>(*m_engine, m_config.autoplaySlip, static_cast<uint32_t>(m_config.seed));
    }
}

// The log sink is removed first because it writes into the engine's trace. The engine is then
// reset by hand: members are destroyed in reverse order of declaration, which would otherwise free
// the providers while the engine still pointed at them.
GameSession::~GameSession() {
    if (m_traceLog) {
        Log::RemoveSink(m_traceLog.get());
    }
    m_engine->GetTrace().SetSink(nullptr);
    m_engine.reset();
}

void GameSession::WriteSavesBehind() {
    m_engine->GetPrefs().SetWriteBehind(true);
    if (m_board) {
        m_board->SetWriteBehind(true);
    }
}

bool GameSession::Load() {
    if (!m_openError.empty()) {
        m_loadError = m_openError;
        return false;
    }
    // Read before the scene loads, so a change to the purse during loading already counts in the
    // summary's coinsEarned.
    m_coinsAtLoad = m_engine->GetPrefs().GetInt(pref::kCoins);
    SceneLoadResult r = LoadScene(*m_engine, m_config.scenePath, GameSceneRequirements());
    m_loadError = r.error;
    return r.ok;
}

// Commands must come sorted by time, because RunDueCommands stops at the first one that is not due
// and would hold back an earlier one placed behind it.
void GameSession::SetScript(std::vector<ScriptCommand> commands) {
    m_script = std::move(commands);
    m_next = 0;
}

SessionSummary GameSession::Summary() const {
    SessionSummary s;
    if (const GameManager* gm = m_engine->GetScene().FindFirst<GameManager>()) {
        s.runs = gm->FeedBack;
    }
    const PreferenceStore& prefs = m_engine->GetPrefs();
    s.bestDistance = prefs.GetInt(pref::kHighscore);
    s.coins = prefs.GetInt(pref::kCoins);
    // This is a net figure and goes negative when more was spent than collected: 50 coins at load
    // and 20 now give -30.
    s.coinsEarned = s.coins - m_coinsAtLoad;
    // distanceSoFar stays unset without a ship or once it is wrecked, which tells "no run going"
    // from a run at 0. A distanceCount of 37 gives 370.
    if (const ShipCollision* ship = m_engine->GetScene().FindFirst<ShipCollision>(); ship && !ship->Wrecked()) {
        s.distanceSoFar = ship->distanceCount * 10;
    }
    return s;
}

// Either the script's quit or the game's own request ends the session. Frame itself looks only at
// m_quit, so a caller with its own loop has to check this between frames.
bool GameSession::Finished() const {
    return m_quit || m_engine->QuitRequested();
}

// A registered component type name wins over an object path spelt the same. The type search skips
// inactive objects, while the path lookup adds no such check here.
SceneObject* GameSession::FindTarget(const std::string& target) const {
    Scene& scene = m_engine->GetScene();
    if (ComponentRegistry::Get().Find(target)) {
        SceneObject* found = nullptr;
        scene.ForEach([&](SceneObject* o) {
            // ForEach goes on after a match, so this test is what keeps the first object instead
            // of the last.
            if (found || !o->ActiveInHierarchy()) {
                return;
            }
            for (const auto& c : o->Components()) {
                if (c->TypeName() == target) {
                    found = o;
                    return;
                }
            }
        });
        return found;
    }
    return scene.FindPath(target);
}

bool GameSession::Click(const std::string& path) {
    SceneObject* o = m_engine->GetScene().FindPath(path);
    if (!o || !o->ActiveInHierarchy()) {
        Log::Error("script: click " + path + ": no active object there");
        return false;
    }
    // Where it is seen: the camera may be zoomed in.
    const Vec2 p = m_engine->GetUi().ScreenPointOf(*o);
    // Both events are only queued here and take effect when the engine steps, so true means that
    // the tap was sent, not that anything reacted to it.
    m_engine->GetInput().PushPointer({PointerEvent::Type::Down, p});
    m_engine->GetInput().PushPointer({PointerEvent::Type::Up, p});
    return true;
}

// The first component that has the handler takes the call. With a type name as target, only
// components of that type are considered; with a path, all of the object's are, in order. An
// unusable argument ends the search at once instead of trying the next component.
bool GameSession::Call(const std::string& target, const std::string& handler, const std::string& arg, bool hasArg) {
    SceneObject* o = FindTarget(target);
    if (!o) {
        Log::Error("script: call " + target + "." + handler + ": no live target " + target);
        return false;
    }
    bool byType = ComponentRegistry::Get().Find(target) != nullptr;
    for (const auto& c : o->Components()) {
        if (byType && c->TypeName() != target) {
            continue;
        }
        const HandlerInfo* h = FindHandler(*c, handler);
        if (!h) {
            continue;
        }
        HandlerArg a;
        if (hasArg) {
            a.present = true;
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would make a good number look too big.
            errno = 0;
            const long long v = std::strtoll(arg.c_str(), &end, 10);
            // The whole text must be a number: "12x" stops at the x and is tried as a name below.
            // 3000000000 parses, but exceeds 2147483647 and is refused rather than cut to 32 bits.
            const bool integer = !arg.empty() && *end == '\0';
            if (integer && (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)) {
                Log::Error("script: call " + target + "." + handler + ": " + ShownText(arg) +
                           " does not fit in 32 bits");
                return false;
            }
            if (integer) {
                a.value = static_cast<int32_t>(v);
            } else if (int e = EnumTraits<GameState>::Info().Find(arg); e >= 0) {
                a.value = e;
            } else if (h->enumInfo && h->enumInfo->Find(arg) >= 0) {
                a.value = h->enumInfo->Find(arg);
            } else {
                Log::Error("script: call " + target + "." + handler + ": unusable argument '" + arg + "'");
                return false;
            }
        }
        h->invoke(c.get(), *h, a);
        return true;
    }
    Log::Error("script: call " + target + "." + handler + ": " + o->Name() + " has no handler " + handler);
    return false;
}

bool GameSession::Dump(const std::string& target) {
    SceneObject* o = FindTarget(target);
    if (!o) {
        Log::Error("script: dump " + target + ": no such target");
        return false;
    }
    auto ev = m_engine->GetTrace().Begin("dump");
    // With no trace taking events there is nothing to write, yet the dump still counts as done;
    // only a missing target gives false.
    if (!ev.Active()) {
        return true;
    }
    JsonWriter& w = ev.W();
    w.Field("target", target).Field("path", o->Path()).Field("active", o->ActiveInHierarchy());
    Vec3 p = o->Position();
    w.Key("position").BeginArray().Float(p.x).Float(p.y).Float(p.z).EndArray();
    w.Key("components").BeginArray();
    std::vector<FieldEntry> fields;
    for (const auto& c : o->Components()) {
        w.BeginObject().Field("type", c->TypeName()).Key("fields").BeginObject();
        CollectFields(*c, fields);
        for (const auto& f : fields) {
            w.Key(f.name);
            WriteFieldValue(f.value, w, m_engine->GetAssets());
        }
        w.EndObject().EndObject();
    }
    w.EndArray();
    return true;
}

void GameSession::WriteEnd() {
    auto ev = m_engine->GetTrace().Begin("end");
    if (!ev.Active()) {
        return;
    }
    JsonWriter& w = ev.W();
    w.Key("stack");
    if (MenuManager* menus = m_engine->GetScene().FindFirst<MenuManager>()) {
        WriteNavigationStack(menus->navigationStack, w);
    } else {
        // The key is already written and needs a value, so a scene without a MenuManager gets an
        // empty array.
        w.BeginArray().EndArray();
    }
    w.Key("prefs").BeginObject();
    for (const auto& [k, v] : m_engine->GetPrefs().All()) {
        w.Field(k, v);
    }
    w.EndObject();
}

void GameSession::RunDueCommands() {
    InputState& input = m_engine->GetInput();
    // Keys tapped in the previous frame are let go before new commands run, so a tap is held for
    // exactly one step and a second tap of the same key registers as a new press.
    for (const auto& key : m_pendingReleases) {
        input.ReleaseKey(KeyFromName(key));
    }
    m_pendingReleases.clear();
    // The margin absorbs rounding in the summed clock: a command set for 0.5 still runs when the
    // clock reads 0.4999996, instead of one frame late. The clock is the unscaled one, so script
    // times do not follow the game's time scale.
    const double now = m_engine->GetClock().unscaledNow + 1e-6;
    // A quit also drops the commands behind it, even those due at the same time.
    while (m_next < m_script.size() && m_script[m_next].time <= now && !m_quit) {
        const ScriptCommand& c = m_script[m_next++];
        switch (c.kind) {
        case ScriptCommand::Kind::KeyDown:
            input.PressKey(KeyFromName(c.key));
            break;
        case ScriptCommand::Kind::KeyUp:
            input.ReleaseKey(KeyFromName(c.key));
            break;
        case ScriptCommand::Kind::KeyTap:
            input.PressKey(KeyFromName(c.key));
            m_pendingReleases.push_back(c.key);
            break;
        case ScriptCommand::Kind::Click:
            Click(c.target);
            break;
        case ScriptCommand::Kind::Call:
            // Calls, dumps and shots are recorded here, before they run and at the current clock
            // time, because they leave no mark in the input state. Keys and pointer events are
            // picked up from that state in Frame, so recording them here would write them twice.
            if (m_recorder) {
                m_recorder->Command(Now(), c);
            }
            Call(c.target, c.handler, c.arg, c.hasArg);
            break;
        case ScriptCommand::Kind::Dump:
            if (m_recorder) {
                m_recorder->Command(Now(), c);
            }
            Dump(c.target);
            break;
        case ScriptCommand::Kind::Pointer:
            input.PushPointer({c.pointer, c.position});
            break;
        case ScriptCommand::Kind::Step:
            // Holds from this frame on, since Frame reads m_step after the commands have run. A
            // step of 0 gives the caller's dt back.
            m_step = c.step;
            break;
        case ScriptCommand::Kind::Seed:
        case ScriptCommand::Kind::Pref:
            break; // taken before the session was made (SessionConfigFor)
        case ScriptCommand::Kind::Shot:
            if (m_recorder) {
                m_recorder->Command(Now(), c);
            }
            if (!m_shot || !m_shot(c.target)) {
                Log::Error("script: shot " + c.target + ": nothing is drawn (run with --render or a window)");
            }
            break;
        case ScriptCommand::Kind::Quit:
            m_quit = true;
            break;
        }
    }
}

void GameSession::Frame(float dt) {
    RunDueCommands();
    // A quit ends the frame before anything is stepped, drawn or recorded.
    if (m_quit) {
        return;
    }
    if (m_bot) {
        m_bot->Step();
    }
    const float step = m_step > 0.0f ? m_step : dt;
    // Comes after the script and the bot, so that the input of both is recorded, and before the
    // step, so that the time written is the one at which a replay must feed it in.
    if (m_recorder) {
        m_recorder->Frame(Now(), step, m_engine->GetInput());
    }
    m_engine->Step(step);
    if (m_frameEnd) {
        m_frameEnd();
    }
    // The scene is changed only once the step and the frame-end hook are done, so it is not
    // replaced while its own components are running.
    std::string request = m_engine->TakeSceneLoadRequest();
    if (!request.empty()) {
        LoadRequestedScene(request);
    }
}

void GameSession::LoadRequestedScene(const std::string& name) {
    // The game's own scene is the scene file it started with; any other name is a file beside it.
    std::string path = m_config.scenePath;
    // Only a name other than the current scene's reaches ResolveInside, which then replaces the
    // path. A name leading out of the asset folder is refused before any file is loaded.
    if (name != m_engine->GetScene().Name() &&
        ResolveInside(m_config.assetsDir, name + ".json", path) != PathPlace::Inside) {
        Log::Error("GameSession: the scene " + name + " could not be loaded: no such scene in the asset folder");
        return;
    }
    SceneLoadResult r = LoadScene(*m_engine, path, GameSceneRequirements());
    // A failed load is only logged: LoadError keeps its old text and the session is not ended.
    if (!r.ok) {
        Log::Error("GameSession: the scene " + name + " could not be loaded: " + r.error);
    }
}

void GameSession::RunSeconds(double seconds, float dt) {
    // The margin keeps rounding from adding a frame: sixty steps of 1/60 may sum to just under 1,
    // and a 61st would run without it. A script's step replaces dt, so at 0.1 one second takes ten
    // frames whatever dt is.
    const double end = Now() + seconds - 1e-6;
    while (Now() < end && !Finished()) {
        Frame(dt);
    }
}

// Counts frames, not time, so a script's step changes how much game time they cover. Zero or a
// negative count runs nothing.
void GameSession::RunFrames(int64_t frames, float dt) {
    for (int64_t i = 0; i < frames && !Finished(); ++i) {
        Frame(dt);
    }
}

} // namespace snow
