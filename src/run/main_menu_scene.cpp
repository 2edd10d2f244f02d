/*
 * Drives a run through calls scheduled by name: OnFirstFrame prepares the screen, StartTheGame
 * follows two seconds later, and the wave methods then schedule one another until wave two keeps
 * repeating itself. Each wave picks a hurdle kind and a lane pattern, then restarts the position
 * tweens of reused scene objects between a lane's back and front anchors. Lane presses play the
 * vehicle's two tweens forwards or in reverse, with Num telling the middle (0) from a side (1).
 * Scene references are looked up at each use, and a missing object mostly means that its step is
 * skipped.
 */
#include "run/main_menu_scene.h"

#include <array>
#include <string>
#include <string_view>

#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/services/desktop/share_notice.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "run/cc_cloud_paralax.h"
#include "run/ship_collision.h"
#include "services/ads_caller_manager.h"
#include "visual/extension_methods.h"

namespace snow {

namespace {

// A dead reference, an object without an Image or a list that is too short leaves the present
// picture in place.
void SetImageSprite(const ObjectRef& ref, const std::vector<Sprite>& sprites, size_t index) {
    SceneObject* o = ref.Get();
    Image* image = o ? o->GetComponent<Image>() : nullptr;
    if (image && index < sprites.size()) {
        image->sprite = sprites[index];
    }
}

void ShowBanner() {
    if (AdsCallerManager* ads = AdsCallerManager::Instance) {
        ads->ShowBanner();
    }
}

struct PropPicture {
    std::string_view child;
    size_t entry;
};
// The names are looked up among each prop group's children, and the numbers index
// sprite2_propsTop_Bg2, which serves all four groups; that list needs four entries to dress every
// prop.
constexpr std::array<PropPicture, 4> kPropPictures{{{"tire", 0}, {"rockBig", 1}, {"treeTwo", 2}, {"Plant", 3}}};

/// Every layer and prop group takes this entry of its picture list, so every run is dressed the same.
constexpr size_t kLevelPicture = 2;

} // namespace

// The values are hurdle kinds, used as indexes into both hurdles and hurdlesOne. The order is
// fixed, so chance decides only the lanes.
MainMenuScene::MainMenuScene() : randOne{0, 1, 2, 3, 4, 5, 6, 2, 3, 0, 5, 3, 6, 4, 6, 1, 3, 4, 5, 0, 2} {}

void MainMenuScene::reflect(Reflector& r) {
    BaseMenu::reflect(r);
    r.field("player", player);
    r.field("Num", Num);
    r.field("buttonLeft", buttonLeft);
    r.field("buttonRight", buttonRight);
    r.field("backOne", backOne);
    r.field("backTwo", backTwo);
    r.field("backThree", backThree);
    r.field("frontOne", frontOne);
    r.field("frontTwo", frontTwo);
    r.field("frontThree", frontThree);
    r.field("hurdles", hurdles);
    r.field("hurdlesOne", hurdlesOne);
    r.field("hurdleCounter", hurdleCounter);
    r.field("hurdleSpeed", hurdleSpeed);
    r.field("totalHurdle", totalHurdle);
    r.field("randHurdle", randHurdle);
    r.field("playerSelected", playerSelected);
    r.field("present", present);
    r.field("randOne", randOne);
    r.field("pauseMenu", pauseMenu);
    r.field("cloudParalaxScript", cloudParalaxScript);
    r.field("guideText", guideText);
    r.field("bg_back", bg_back);
    r.field("bg_backSprite", bg_backSprite);
    r.field("bg2", bg2);
    r.field("bg2_Sprite", bg2_Sprite);
    r.field("bg1", bg1);
    r.field("bg1_Sprite", bg1_Sprite);
    r.field("propsTop_Bg2", propsTop_Bg2);
    r.field("propsBottom_Bg2", propsBottom_Bg2);
    r.field("propsTop_Bg1", propsTop_Bg1);
    r.field("propsBottom_Bg1", propsBottom_Bg1);
    r.field("sprite2_propsTop_Bg2", sprite2_propsTop_Bg2);
    r.field("defaultsprite", defaultsprite);
    r.field("leftmove", leftmove);
    r.field("Rightmove", Rightmove);
    r.field("ratingWaits", m_ratingWaits);
    // The strings given to ScheduleCall and CancelCall in this class are the same as handler names
    // here, so renaming one means changing both.
    r.handler("StartTheGame", &MainMenuScene::StartTheGame);
    r.handler("OnLeftPress", &MainMenuScene::OnLeftPress);
    r.handler("OnRightPress", &MainMenuScene::OnRightPress);
    r.handler("Leftback", &MainMenuScene::Leftback);
    r.handler("Rightback", &MainMenuScene::Rightback);
    r.handler("OnPasueMenu", &MainMenuScene::OnPasueMenu);
    r.handler("OnResumeButtonPress", &MainMenuScene::OnResumeButtonPress);
    r.handler("OnRestartButtonPress", &MainMenuScene::OnRestartButtonPress);
    r.handler("OnExitButtonPress", &MainMenuScene::OnExitButtonPress);
    r.handler("OnGameOverBackButtonPress", &MainMenuScene::OnGameOverBackButtonPress);
    r.handler("OnGameOverPlayButtonPress", &MainMenuScene::OnGameOverPlayButtonPress);
    r.handler("GenerateWaveOneHurdle", &MainMenuScene::GenerateWaveOneHurdle);
    r.handler("GenerateWaveTwoHurdle", &MainMenuScene::GenerateWaveTwoHurdle);
    r.handler("LevelCreation", &MainMenuScene::LevelCreation);
    r.handler("OnSelectSki", &MainMenuScene::OnSelectSki);
}

// ---- start of a run ----

void MainMenuScene::OnFirstFrame() {
    playerSelected = Prefs::GetInt(pref::kBoatNum);
    Log::Info(std::to_string(playerSelected));
    if (playerSelected < 0 || static_cast<size_t>(playerSelected) >= player.size()) {
        // A store that wrote a number this screen has no vehicle for; the first vehicle keeps the run playable.
        Log::Error("MainMenuScene: no vehicle " + std::to_string(playerSelected) + ", showing vehicle 0");
        playerSelected = 0;
    }
    if (SceneObject* vehicle = SelectedVehicle()) {
        if (Image* image = vehicle->GetComponent<Image>()) {
            // The plain picture is kept before any lane press, because Leftback and SetLanePicture
            // fall back on it.
            defaultsprite = image->sprite;
        }
    }
    SetActive(pauseMenu, false);
    LevelCreation();
    if (GameManager* gm = GameManager::Instance()) {
        // A hit flag left over from an earlier run would give the first lane press the slow knock
        // duration, and carRow must agree with Num, which starts in the middle lane.
        gm->isCarHit = false;
        gm->carRow = 0;
    }
    // A restart from the pause panel arrives here with the scale still at 0.
    Time::SetScale(1.0f);
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBg();
        sound->PlayBackGround(0);
    }
    Num = 0;
    hurdleSpeed = kHurdleTravelTime;
    ScheduleCall("StartTheGame", 2.0f);
    // All vehicles are hidden first, so that the chosen one ends up as the only one on show,
    // whichever were active before.
    for (const ObjectRef& p : player) {
        SetActive(p, false);
    }
    if (SceneObject* vehicle = SelectedVehicle()) {
        vehicle->SetActive(true);
    }
}

void MainMenuScene::StartTheGame() {
    if (SceneObject* guide = guideText.Get()) {
        if (Text* text = guide->GetComponent<Text>()) {
            // The text fades out within half a second; the first wave, two seconds from now, then
            // switches the whole object off.
            text->CrossFadeAlpha(0.0f, 0.5f, false);
        }
    }
    CancelCall("StartTheGame");
    hurdleCounter = 0;
    totalHurdle = 0;
    ScheduleCall("GenerateWaveOneHurdle", 2.0f);
}

// ---- lanes ----

SceneObject* MainMenuScene::SelectedVehicle() const {
    // The same range check as in OnFirstFrame, repeated because playerSelected is public and may
    // change later. Callers must expect null, both for a bad number and for a dead reference.
    if (playerSelected < 0 || static_cast<size_t>(playerSelected) >= player.size()) {
        return nullptr;
    }
    return player[static_cast<size_t>(playerSelected)].Get();
}

PositionTween* MainMenuScene::LaneTween(int index) const {
    SceneObject* vehicle = SelectedVehicle();
    if (!vehicle) {
        return nullptr;
    }
    // In the order they are attached: the first goes to the left lane, the second to the right one.
    for (const auto& c : vehicle->Components()) {
        if (auto* t = dynamic_cast<PositionTween*>(c.get())) {
            // Counts down over the position tweens alone, skipping other components. For index 1,
            // the first tween compares 1 and leaves 0, and the second compares 0 and is returned.
            if (index-- == 0) {
                return t;
            }
        }
    }
    return nullptr;
}

float MainMenuScene::LaneChangeDuration() {
    GameManager* gm = GameManager::Instance();
    // 0.8 seconds after a hit and 0.2 otherwise, so a knocked vehicle drifts across while a
    // pressed button moves it briskly. Without a GameManager the quick time applies.
    return gm && gm->isCarHit ? kKnockLaneChange : kPressLaneChange;
}

void MainMenuScene::SetLanePicture(const std::vector<Sprite>& pictures) {
    SceneObject* vehicle = SelectedVehicle();
    SceneObject* ghost = vehicle ? vehicle->Child(0) : nullptr;
    SpriteRenderer* renderer = ghost ? ghost->GetComponent<SpriteRenderer>() : nullptr;
    if (!renderer) {
        return;
    }
    // The cast cannot wrap: a vehicle was found, so playerSelected is not negative. It may still
    // exceed this picture list, in which case the plain picture is shown.
    const auto index = static_cast<size_t>(playerSelected);
    renderer->sprite = index < pictures.size() ? pictures[index] : defaultsprite;
}

void MainMenuScene::SetLaneButtons(bool left, bool right) {
    if (SceneObject* o = buttonLeft.Get()) {
        if (Button* b = o->GetComponent<Button>()) {
            b->SetEnabled(left);
        }
    }
    if (SceneObject* o = buttonRight.Get()) {
        if (Button* b = o->GetComponent<Button>()) {
            b->SetEnabled(right);
        }
    }
}

// From the middle, the left tween plays forward; from a side, the right tween plays in reverse to
// bring the vehicle back. Num is 1 on both sides, so it cannot tell them apart: the disabled
// button does, since on the left lane only the right button can be pressed. A new way of calling
// this must respect that.
void MainMenuScene::OnLeftPress() {
    const float duration = LaneChangeDuration();
    SetLanePicture(leftmove);
    // The banking picture stays for 0.35 seconds, which outlasts a pressed lane change of 0.2 but
    // ends before a knocked one of 0.8.
    ScheduleCall("Leftback", kLanePictureTime);
    PlayEffect(&SoundManager::leftButtonClick);
    GameManager* gm = GameManager::Instance();
    if (Num == 0) {
        Num = 1;
        if (PositionTween* t = LaneTween(0)) {
            t->duration = duration;
            t->PlayForward();
        }
        if (SceneObject* o = buttonLeft.Get()) {
            if (Button* b = o->GetComponent<Button>()) {
                // There is no lane further left. The right button stays enabled as the way back to
                // the middle.
                b->SetEnabled(false);
            }
        }
        if (gm) {
            // Others read the lane from carRow: 1 is left, 0 the middle and -1 right. Unlike Num,
            // it tells the two sides apart.
            gm->carRow = 1;
        }
    } else if (Num == 1) {
        Num = 0;
        if (PositionTween* t = LaneTween(1)) {
            t->duration = duration;
            t->PlayReverse();
        }
        // Back in the middle both directions are open again, including the one that was disabled
        // on the way out.
        SetLaneButtons(true, true);
        if (gm) {
            gm->carRow = 0;
        }
    }
}

// Mirrors OnLeftPress with the tweens exchanged: the second one leads out to the right lane, and
// the first one in reverse returns from the left lane to the middle.
void MainMenuScene::OnRightPress() {
    const float duration = LaneChangeDuration();
    PlayEffect(&SoundManager::rightButtonClick);
    SetLanePicture(Rightmove);
    ScheduleCall("Rightback", kLanePictureTime);
    GameManager* gm = GameManager::Instance();
    if (Num == 0) {
        Num = 1;
        if (PositionTween* t = LaneTween(1)) {
            t->duration = duration;
            t->PlayForward();
        }
        if (SceneObject* o = buttonRight.Get()) {
            if (Button* b = o->GetComponent<Button>()) {
                b->SetEnabled(false);
            }
        }
        if (gm) {
            gm->carRow = -1;
        }
    } else if (Num == 1) {
        Num = 0;
        if (PositionTween* t = LaneTween(0)) {
            t->duration = duration;
            t->PlayReverse();
        }
        SetLaneButtons(true, true);
        if (gm) {
            gm->carRow = 0;
        }
    }
}

void MainMenuScene::Leftback() {
    SceneObject* vehicle = SelectedVehicle();
    SceneObject* ghost = vehicle ? vehicle->Child(0) : nullptr;
    if (SpriteRenderer* renderer = ghost ? ghost->GetComponent<SpriteRenderer>() : nullptr) {
        renderer->sprite = defaultsprite;
    }
}

// The plain picture is the same for both directions; the separate name gives a right press its own
// scheduled call.
void MainMenuScene::Rightback() {
    Leftback();
}

// ---- pause and game-over panels ----

bool MainMenuScene::RunOver() const {
    const SceneObject* vehicle = SelectedVehicle();
    // A vehicle hidden through a parent counts too, because the whole hierarchy is tested and not
    // just its own flag.
    if (!vehicle || !vehicle->ActiveInHierarchy()) {
        return true;
    }
    const auto* ship = vehicle->GetComponent<ShipCollision>();
    // A vehicle without a ShipCollision is never taken as wrecked, so Back can still pause its
    // run.
    return ship && ship->Wrecked();
}

void MainMenuScene::OnBackBtnPress() {
    const MenuManager* menus = MenuManager::Instance();
    // A popup over the run (the rate-us screen after a game over) takes the key for itself.
    if (!menus || menus->navigationStack.empty() || menus->navigationStack.back() != state) {
        return;
    }
    const SceneObject* panel = pauseMenu.Get();
    if (panel && panel->ActiveSelf()) {
        OnResumeButtonPress();
    } else if (!RunOver()) {
        // When the run is over and the pause panel is closed, the key does nothing.
        OnPasueMenu();
    }
}

void MainMenuScene::OnPasueMenu() {
    PlayEffect(&SoundManager::settingclick);
    SetActive(pauseMenu, true);
    // Stops whatever moves by scaled time, such as the clouds. OnResumeButtonPress sets the scale
    // back to 1, and so does the first frame of a new run.
    Time::SetScale(0.0f);
}

void MainMenuScene::OnResumeButtonPress() {
    Time::SetScale(1.0f);
    PlayEffect(&SoundManager::settingclick);
    SetActive(pauseMenu, false);
}

void MainMenuScene::OnRestartButtonPress() {
    PlayEffect(&SoundManager::settingclick);
    // This run screen gives its place to a fresh copy, whose first frame starts the new run (and the clock); a
    // push alone would stack a run screen per restart.
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenu();
        menus->PushMenu(GameState::MainMenuScene);
    }
}

void MainMenuScene::OnExitButtonPress() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenuToState(GameState::StartScene);
    }
    PlayEffect(&SoundManager::settingclick);
    ShowBanner();
}

void MainMenuScene::OnGameOverBackButtonPress() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenuToState(GameState::StartScene);
    }
    ShowBanner();
}

void MainMenuScene::OnGameOverPlayButtonPress() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenu();
        menus->PushMenu(GameState::MainMenuScene);
    }
}

namespace {
void CompactNotices(bool compact) {
    // Looked up at every switch, so no pointer to the notice is kept that could outlive it.
    if (auto* notice = Engine::Get().GetScene().FindFirst<ShareNotice>()) {
        notice->UseCompactPlace(compact);
    }
}
} // namespace

void MainMenuScene::OnEnable() { CompactNotices(true); }

void MainMenuScene::OnDisable() { CompactNotices(false); }

void MainMenuScene::AskForRating() {
    // The flag is set before the first attempt, so that if an advertisement is showing, OnFrame
    // tries again on each frame. Several requests during that wait merge into one popup.
    m_ratingWaits = true;
    AskForRatingIfClear();
}

void MainMenuScene::OnFrame() {
    BaseMenu::OnFrame(); // the back key
    if (m_ratingWaits) {
        AskForRatingIfClear();
    }
}

void MainMenuScene::AskForRatingIfClear() {
    // A popup over a full-screen advertisement would cover its close and skip buttons and take its taps.
    if (AdsCallerManager::FullScreenAdShowing()) {
        return;
    }
    // Cleared before the push, so OnFrame cannot open a second popup for the same request.
    m_ratingWaits = false;
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PushMenu(GameState::RateUs);
    }
}

// ---- hurdle waves ----

SceneObject* MainMenuScene::Back(int lane) const {
    // Lanes count from 0, and any number other than 0 or 1 gives the third anchor. Front must keep
    // the same numbering, since an object travels from Back(lane) to Front(lane).
    switch (lane) {
    case 0:
        return backOne.Get();
    case 1:
        return backTwo.Get();
    default:
        return backThree.Get();
    }
}

SceneObject* MainMenuScene::Front(int lane) const {
    switch (lane) {
    case 0:
        return frontOne.Get();
    case 1:
        return frontTwo.Get();
    default:
        return frontThree.Get();
    }
}

int32_t MainMenuScene::ChooseKindAndPattern() {
    // Waves 1 to 19 of a run use entries 0 to 18. At the twentieth the counter is 19, so it
    // returns to 0, entry 0 is used again and the counter leaves here as 1.
    if (hurdleCounter < kKindCycle) {
        randHurdle = randOne[static_cast<size_t>(hurdleCounter)];
    } else {
        hurdleCounter = 0;
        randHurdle = randOne[0];
    }
    const int32_t pattern = Random::Range(0, 3);
    // Counts waves and not objects: a wave with two hurdles still adds one.
    totalHurdle += 1;
    hurdleCounter += 1;
    return pattern;
}

void MainMenuScene::SendDownLane(SceneObject* object, int lane) {
    PositionTween* tween = object ? object->GetComponent<PositionTween>() : nullptr;
    SceneObject* back = Back(lane);
    SceneObject* front = Front(lane);
    // Without a tween or either anchor, the object is left as it is, and the rest of the wave
    // still goes out.
    if (!tween || !back || !front) {
        return;
    }
    // The anchors are read afresh for every object, so moving an anchor moves its lane.
    tween->from = back->LocalPosition();
    tween->to = front->LocalPosition();
    // Despite its name, hurdleSpeed is a duration, so a larger value makes hurdles slower. At 2.4
    // seconds it stays below the 2.5 between early waves, so an object reaches the front before
    // the next wave can send it again.
    tween->duration = hurdleSpeed;
    ExtensionMethods::ResetAndPlay(*tween);
}

void MainMenuScene::SendPresent(int lane) {
    SceneObject* pickup = present.Get();
    if (!pickup) {
        return;
    }
    // A pickup collected in an earlier wave shrank away; it comes back at its start size.
    if (ScaleTween* scale = pickup->GetComponent<ScaleTween>()) {
        scale->ResetToBeginning();
    }
    SendDownLane(pickup, lane);
}

void MainMenuScene::GenerateWaveOneHurdle() {
    SetActive(guideText, false);
    // Drops any pending call of this name before the next one is scheduled, so that two chains of
    // waves cannot run side by side.
    CancelCall("GenerateWaveOneHurdle");
    const int32_t pattern = ChooseKindAndPattern();
    const auto kind = static_cast<size_t>(randHurdle);
    // Pattern p puts the hurdle in lane p and the pickup in the next lane round; the third lane stays free.
    SendDownLane(kind < hurdles.size() ? hurdles[kind].Get() : nullptr, pattern);
    // With pattern 2, the hurdle takes lane 2, the pickup wraps round to lane 0 and lane 1 is
    // free.
    SendPresent((pattern + 1) % 3);
    // The count already includes this wave, so the wave that makes it 37 hands over to the second
    // phase. The first phase thus spans 36 gaps of 2.5 seconds, or 90 seconds, and the second
    // begins 2.5 seconds later.
    if (totalHurdle < kWaveOneCount) {
        ScheduleCall("GenerateWaveOneHurdle", kWaveOneDelay);
    } else {
        ScheduleCall("GenerateWaveTwoHurdle", kWaveOneDelay);
    }
}

void MainMenuScene::GenerateWaveTwoHurdle() {
    CancelCall("GenerateWaveTwoHurdle");
    if (SceneObject* o = cloudParalaxScript.Get()) {
        if (auto* clouds = o->GetComponent<CC_CloudParalax>()) {
            // Set again at each wave of this phase, which changes nothing after the first.
            clouds->speed = kWaveTwoCloudSpeed;
        }
    }
    const int32_t pattern = ChooseKindAndPattern();
    const auto kind = static_cast<size_t>(randHurdle);
    // Two hurdles of one kind side by side; only the first pattern sends the pickup too, as the way through.
    SendDownLane(kind < hurdles.size() ? hurdles[kind].Get() : nullptr, pattern);
    // The second hurdle comes from its own list, because one object can travel down only one lane
    // at a time. With pattern 2 the hurdles fill lanes 2 and 0, leaving lane 1 open.
    SendDownLane(kind < hurdlesOne.size() ? hurdlesOne[kind].Get() : nullptr, (pattern + 1) % 3);
    if (pattern == 0) {
        SendPresent(2);
    }
    // There is no closing count here: this phase schedules itself again every time.
    ScheduleCall("GenerateWaveTwoHurdle", kWaveTwoDelay);
}

// ---- level dressing ----

void MainMenuScene::LevelCreation() {
    // The layer lists need at least three entries, as index 2 is used; a shorter one leaves its
    // layer with the picture it has.
    SetImageSprite(bg_back, bg_backSprite, kLevelPicture);
    SetImageSprite(bg2, bg2_Sprite, kLevelPicture);
    SetImageSprite(bg1, bg1_Sprite, kLevelPicture);
    for (const ObjectRef* group : {&propsTop_Bg2, &propsTop_Bg1, &propsBottom_Bg2, &propsBottom_Bg1}) {
        SceneObject* g = group->Get();
        if (!g) {
            continue;
        }
        for (const PropPicture& prop : kPropPictures) {
            SceneObject* child = g->FindChild(prop.child);
            Image* image = child ? child->GetComponent<Image>() : nullptr;
            // Groups need not hold every prop: a child that is absent or has no Image is passed
            // over.
            if (image && prop.entry < sprite2_propsTop_Bg2.size()) {
                image->sprite = sprite2_propsTop_Bg2[prop.entry];
            }
        }
    }
}

void MainMenuScene::OnSelectSki() {
    // Only a stored value of exactly 1 lets the plain picture be taken afresh from the vehicle;
    // otherwise the one kept at the start of the run stays in use.
    if (Prefs::GetInt(pref::kBoatTwoLock) != 1) {
        return;
    }
    if (SceneObject* vehicle = SelectedVehicle()) {
        if (Image* image = vehicle->GetComponent<Image>()) {
            defaultsprite = image->sprite;
        }
    }
}

} // namespace snow
