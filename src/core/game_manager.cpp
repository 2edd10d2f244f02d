#include "core/game_manager.h"

#include <filesystem>
#include <string>

#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/json_writer.h"
#include "platform/engine/engine.h"
#include "platform/services/desktop/share_notice.h"

namespace snow {

namespace {
// Any delay at all waits for the next frame's delivery of the mailbox.
constexpr double kAfterThisFrame = 1e-6;
} // namespace

void DumpTraits<std::vector<NamedCallback>>::Write(const std::vector<NamedCallback>& v, JsonWriter& w) {
    w.BeginArray();
    for (const auto& c : v) {
        w.String(c.name);
    }
    w.EndArray();
}

void DumpTraits<NavigationManager>::Write(const NavigationManager& v, JsonWriter& w) {
    w.BeginObject();
    w.Key("navigationStacks").BeginObject();
    for (const auto& [scene, stack] : v.navigationStacks) {
        w.Key(scene);
        WriteNavigationStack(stack, w);
    }
    w.EndObject();
    w.EndObject();
}

void GameManager::reflect(Reflector& r) {
    Singleton<GameManager>::reflect(r);
    r.field("initialState", initialState);
    r.field("Stack_Peek", Stack_Peek);
    r.field("navigationManager", navigationManager);
    r.field("GameStateChanged", GameStateChanged);
    r.field("GamePlayCount", GamePlayCount);
    r.field("Call_Rate_Us", Call_Rate_Us);
    r.field("carRow", carRow);
    r.field("isCarHit", isCarHit);
    r.field("quotes", quotes);
    r.field("lifeHit", lifeHit);
    r.field("AdFree", AdFree);
    r.field("FeedBack", FeedBack);
    r.handler("OnGameStateChanged", &GameManager::OnGameStateChanged);
}

void GameManager::OnEnable() { GameStateChanged.push_back({"OnGameStateChanged", [this] { OnGameStateChanged(); }}); }

void GameManager::OnDisable() {
    std::erase_if(GameStateChanged, [](const NamedCallback& c) { return c.name == "OnGameStateChanged"; });
}

void GameManager::OnFirstFrame() {
    // Through the accessor, as every other reader does; once the type is quitting it hands out none, and the
    // store is still seeded.
    if (GameManager* gm = Instance()) {
        gm->AdFree += 1;
    }
    carRow = 0;
    isCarHit = false;
    for (const auto& seeded : pref::kSeeded) {
        if (!Prefs::HasKey(seeded.key)) {
            Prefs::SetInt(seeded.key, seeded.defaultValue);
        }
    }
    Prefs::SaveSoon();
}

void GameManager::OnFrame() {
    if (Keys::Up(Key::Space)) {
        Engine& engine = Engine::Get();
        // Neither the notice of an earlier screenshot nor this one's may be in the picture: the one on show goes
        // before this frame is drawn, and the player is told once it has been captured.
        ShareNotice::HideAll();
        engine.GetDevice().CaptureScreen(kScreenshotFile);
        const std::string folder =
            HomeShortened(std::filesystem::path(engine.GetPrefs().FilePath()).parent_path().string());
        engine.GetMailbox().Post(kAfterThisFrame, [folder] {
            ShareNotice::Tell(std::string("Screenshot saved: ") + std::string(kScreenshotFile) +
                              (folder.empty() ? "" : "\n" + folder));
        });
    }
}

void GameManager::OnGameStateChanged() {
    if (MenuManager* menus = MenuManager::Instance()) {
        Stack_Peek = menus->NavigationStackPeek();
    }
}

} // namespace snow
