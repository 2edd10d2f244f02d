/*
 * Turns contacts, a draining meter and a repeating timer into the state of one run, and ends it.
 * OnFirstFrame loads armour and lives from the preferences and schedules the distance tick and the
 * start of the drain. OnContact and SetHappinessValue both lead to Dead, which m_wrecked limits to
 * one pass. Dead stops the timed work and schedules GameOver, which fills the panel and switches
 * the vehicle off. Lives are held in GameManager's lifeHit, while armour and distance are kept
 * here.
 */
#include "run/ship_collision.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "audio/sound_manager.h"
#include "core/game_manager.h"
#include "core/preference_keys.h"
#include "menus/menu_manager.h"
#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/physics/box_trigger.h"
#include "platform/scene/scene_object.h"
#include "platform/time/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/view.h"
#include "run/cc_cloud_paralax.h"
#include "run/main_menu_scene.h"
#include "services/ads_caller_manager.h"
#include "visual/extension_methods.h"
#include "visual/text_buffer.h"

namespace snow {

namespace {

void SetChildActive(SceneObject& parent, std::string_view name, bool active) {
    if (SceneObject* child = parent.FindChild(name)) {
        child->SetActive(active);
    }
}

// The clip is a pointer to a SoundManager member, so the constant table can name it without an
// instance at hand. Groups with fewer than four names leave the other slots empty.
struct ObstacleSound {
    std::array<std::string_view, 4> names;
    AudioClip SoundManager::*clip;
};

// Tested in this order; both sets of hurdles carry the same names, the second with "_1". The tall rock spire
// shares the ice rock's crunch, while the small island has a sound of its own.
const std::array<ObstacleSound, 6> kObstacleSounds{{
    {{"icerock", "icerock_1", "jamesbond_island", "jamesbond_island_1"}, &SoundManager::iceRock},
    {{"mine", "mine_1"}, &SoundManager::mine},
    {{"Island", "Island_1"}, &SoundManager::jamesBondIsland},
    {{"Chika_buoy", "Chika_buoy_1"}, &SoundManager::cheekabouy},
    {{"Cruban_buoy", "Cruban_buoy_1"}, &SoundManager::crubanrockbouy},
    {{"sharkFin", "sharkFin_1"}, &SoundManager::sharkfin},
}};

// Names must match exactly, including case, and a name outside the table plays nothing.
void PlayObstacleSound(std::string_view name) {
    for (const ObstacleSound& group : kObstacleSounds) {
        for (std::string_view n : group.names) {
            // Without the empty test, an object with no name would match an unused slot of the
            // second group and play the mine clip.
            if (!n.empty() && n == name) {
                PlayEffect(group.clip);
                return;
            }
        }
    }
}

} // namespace

void ShipCollision::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("lifeCount", lifeCount);
    r.field("lifeHeart", lifeHeart);
    r.field("armorBar", armorBar);
    r.field("shieldUI", shieldUI);
    r.field("distanceCount", distanceCount);
    r.field("GameOverPopUp", GameOverPopUp);
    r.field("score", score);
    r.field("boat", boat);
    r.field("quotes", quotes);
    r.field("effect", effect);
    r.field("coinCount", coinCount);
    r.field("armour", armour);
    r.field("deadSprite", deadSprite);
    r.field("mainMenuScript", mainMenuScript);
    r.field("CCloudParalax", CCloudParalax);
    r.field("_happinessDecreasePerSecond", _happinessDecreasePerSecond);
    r.field("_gameStarted", _gameStarted);
    r.field("_dead", _dead);
    r.field("happinessSlider", happinessSlider);
    r.field("bestScore", bestScore);
    r.field("newBest", newBest);
    r.field("cause", cause);
    r.field("wrecked", m_wrecked);
    r.field("outOfFuel", m_outOfFuel);
    // These names are the strings that ScheduleCall and CancelCall use below, so a handler and its
    // calls must be renamed together.
    r.handler("StartDecreasingHappiness", &ShipCollision::StartDecreasingHappiness);
    r.handler("DistanceCounter", &ShipCollision::DistanceCounter);
    r.handler("UpdateUI", &ShipCollision::UpdateUI);
    r.handler("SetHappinessValue", &ShipCollision::SetHappinessValue);
    r.handler("ResetHappinessValue", &ShipCollision::ResetHappinessValue);
    r.handler("Dead", &ShipCollision::Dead);
    r.handler("GameOver", &ShipCollision::GameOver);
    r.handler("OnTapPress", &ShipCollision::OnTapPress);
}

// ---- first frame, contacts, blink ----

void ShipCollision::OnFirstFrame() {
    GameManager* gm = GameManager::Instance();
    if (gm) {
        // Counts the runs; GameOver asks for a rating when the count is a multiple of three.
        gm->FeedBack += 1;
    }
    armour = Prefs::GetInt(pref::kArmour);
    SetActive(shieldUI, armour >= 1);
    Log::Info("Armor Amount === " + std::to_string(armour));
    if (gm) {
        gm->lifeHit = Prefs::GetInt(pref::kLifeHit);
        // Lights hearts 0 to lifeHit - 1 and does not hide the others. A stored count larger than
        // the list lights every heart there is, and the extra lives still count.
        for (int32_t i = 0; i < gm->lifeHit && static_cast<size_t>(i) < lifeHeart.size(); ++i) {
            SetActive(lifeHeart[static_cast<size_t>(i)], true);
        }
    }
    for (int32_t i = 0; i < armour && static_cast<size_t>(i) < armorBar.size(); ++i) {
        SetActive(armorBar[static_cast<size_t>(i)], true);
    }
    distanceCount = 0;
    ScheduleCall("DistanceCounter", kDistanceTick);
    if (Slider* meter = happinessSlider.Get()) {
        meter->SetValue(meter->maxValue);
    }
    // Until this call sets _gameStarted, UpdateUI leaves the meter alone, so the run opens with
    // two seconds at full.
    ScheduleCall("StartDecreasingHappiness", kMeterDelay);
}

// Fuel is handled first and returns, so it refills the meter whatever the lives or armour. Any
// other contact costs one armour or, with none left, one life, and then ends in a knock aside, in
// Dead or in neither.
void ShipCollision::OnContact(BoxTrigger& other) {
    SceneObject& hit = other.Object();
    if (hit.CompareTag("fuel")) {
        if (ScaleTween* shrink = hit.GetComponent<ScaleTween>()) {
            shrink->PlayForward();
        }
        if (SoundManager* sound = SoundManager::Instance(); sound && sound->fuelSound.size() > 3) {
            sound->PlayOneShots(sound->fuelSound[3]);
        }
        ResetHappinessValue();
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        return;
    }
    // Two hurdles can touch the wreck in the moments before the game-over panel; the run is already lost and
    // there is no heart left to take.
    if (gm->lifeHit <= 0) {
        return;
    }
    auto* tilt = Object().GetComponent<RotationTween>();
    if (armour >= 1) {
        armour -= 1;
        // After the decrement, armour is the index of the piece just lost: going from 3 to 2 hides
        // armorBar[2].
        if (static_cast<size_t>(armour) < armorBar.size()) {
            SetActive(armorBar[static_cast<size_t>(armour)], false);
        }
        if (armour == 0) {
            if (tilt) {
                // KnockAside plays this same tween, so the duration set here is that of the knock
                // that follows: 0.15 s when the last armour goes, 0.5 s when a life does. A hit
                // that leaves some armour keeps the earlier duration.
                tilt->duration = 0.15f;
            }
            if (SceneObject* shield = shieldUI.Get()) {
                if (Image* image = shield->GetComponent<Image>()) {
                    image->CrossFadeAlpha(0.0f, 0.5f, false);
                }
            }
        }
    } else {
        gm->lifeHit -= 1;
        if (static_cast<size_t>(gm->lifeHit) < lifeHeart.size()) {
            SetActive(lifeHeart[static_cast<size_t>(gm->lifeHit)], false);
        }
        if (tilt) {
            tilt->duration = 0.5f;
        }
    }
    // A stored 0 means vibration is on.
    if (Prefs::GetInt(pref::kVibration) == 0) {
        Engine::Get().GetDevice().Vibrate();
    }
    PlayObstacleSound(hit.Name());
    // The life is already taken here, so a knocking hurdle that costs the last one skips the knock
    // and falls through to Dead. A hurdle without the tag, met with lives left, only costs its
    // armour or life.
    if (hit.CompareTag("hurdleHit") && gm->lifeHit != 0) {
        KnockAside();
        return;
    }
    if (gm->lifeHit <= 0) {
        Dead();
    }
}

void ShipCollision::KnockAside() {
    // Used without a null test because OnContact, the only caller, has already returned if there
    // is no GameManager.
    GameManager* gm = GameManager::Instance();
    // From an outer lane the knock goes to the centre; from the centre either way with equal chance.
    bool toTheRight = gm->carRow == 1;
    // The upper bound is exclusive, so the draw is 0 or 1. Row 1 goes right, and a row that is
    // neither 0 nor 1 goes left.
    if (gm->carRow == 0) {
        toTheRight = Random::Range(0, 2) == 0;
    }
    if (auto* tilt = Object().GetComponent<RotationTween>()) {
        tilt->from = {0.0f, 0.0f, 0.0f};
        tilt->to = {0.0f, 0.0f, toTheRight ? kKnockTilt : -kKnockTilt};
        ExtensionMethods::ResetAndPlay(*tilt);
    }
    // Must be set before the lane press, which takes its longer duration from it; WaitAlpha clears
    // it in its first step.
    gm->isCarHit = true;
    if (MainMenuScene* run = mainMenuScript.Get()) {
        if (toTheRight) {
            run->OnRightPress();
        } else {
            run->OnLeftPress();
        }
    }
    CopyEffect();
    if (auto* shape = Object().GetComponent<BoxTrigger>()) {
        // The trigger stays off until WaitAlpha ends, five waits of 0.25 s or about 1.25 s later,
        // so the next hurdle cannot cost another life during the blink.
        shape->SetEnabled(false);
    }
    StartSequence(WaitAlpha(kBlinkWait));
}

TimedSequence ShipCollision::WaitAlpha(float waitTime) {
    // Each fade outlasts the wait after it, so only the last one completes.
    constexpr std::array<float, 6> kAlphas{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    for (size_t step = 0; step < kAlphas.size(); ++step) {
        if (Image* picture = Object().GetComponent<Image>()) {
            picture->CrossFadeAlpha(kAlphas[step], kBlinkFade, false);
        }
        if (step == 0) {
            // The knock-aside lane change has already taken its longer duration.
            if (GameManager* gm = GameManager::Instance()) {
                gm->isCarHit = false;
            }
        }
        // The last step has no wait, so the trigger comes back as the final fade to full alpha
        // begins, not when it ends.
        if (step + 1 < kAlphas.size()) {
            co_await WaitSeconds{waitTime};
        }
    }
    // Clears the 10 degree tilt left by KnockAside.
    Object().SetLocalEuler({0.0f, 0.0f, 0.0f});
    if (auto* shape = Object().GetComponent<BoxTrigger>()) {
        shape->SetEnabled(true);
    }
}

void ShipCollision::CopyEffect() const {
    if (SceneObject* burst = effect.Get()) {
        // The copy stands on its own in the world, so the vehicle's place is turned from its canvas into the world.
        const Vec3 p = Object().Position();
        const Vec2 world = SpaceToWorld(SpaceOf(Object()), {p.x, p.y});
        Engine::Get().GetScene().Copy(*burst, {world.x, world.y, 0.0f}, {0.0f, 0.0f, 0.0f});
    }
}

// ---- meter, distance, death, game over ----

void ShipCollision::OnFrame() {
    UpdateUI();
}

void ShipCollision::StartDecreasingHappiness() {
    _gameStarted = true;
}

void ShipCollision::UpdateUI() {
    if (Text* coins = coinCount.Get()) {
        coins->SetText(TextBuffer().Add(Prefs::GetInt(pref::kCoins)).View());
    }
    if (_gameStarted) {
        SetHappinessValue();
    }
}

void ShipCollision::SetHappinessValue() {
    Slider* meter = happinessSlider.Get();
    if (_dead || !meter) {
        return;
    }
    // The step that brings the meter to the bottom does not kill; the next frame's does.
    if (meter->Value() <= 0.0f) {
        Dead();
        // Set even when Dead returned early, so after a fatal hit MeterEmptied can still become
        // true while m_outOfFuel keeps the first cause.
        _dead = true;
    } else {
        // Scaling by the frame's time keeps the drain independent of the frame rate: at 5 per
        // second, a frame of 0.02 s takes 0.1.
        meter->SetValue(meter->Value() - _happinessDecreasePerSecond * Time::DeltaTime());
    }
}

void ShipCollision::ResetHappinessValue() {
    if (Slider* meter = happinessSlider.Get()) {
        meter->SetValue(meter->maxValue);
    }
}

void ShipCollision::DistanceCounter() {
    // Drops a tick that is still pending, so a direct call restarts the ten seconds instead of
    // leaving two chains of ticks running.
    CancelCall("DistanceCounter");
    distanceCount += 1;
    if (Text* distance = lifeCount.Get()) {
        // distanceCount counts ticks, and the "0" in the text multiplies by ten: the seventh tick
        // reads 70.
        distance->SetText(TextBuffer().Add("Distance : ").Add(distanceCount).Add("0km").View());
    }
    Prefs::AddInt(pref::kCoins, kCoinsPerTick);
    // Off the frame: a run's coins are kept every ten seconds, and the disk's sync must not stall the run.
    Prefs::SaveSoon();
    ScheduleCall("DistanceCounter", kDistanceTick);
}

void ShipCollision::Dead() {
    // A meter that empties in the moments after a fatal hit would wreck the vehicle a second time.
    if (m_wrecked) {
        return;
    }
    m_wrecked = true;
    // The meter path runs only with a life left, the contact path only without one; a fatal hit in the frame the
    // meter reached the bottom counts as the wreck it is.
    const GameManager* gm = GameManager::Instance();
    const Slider* meter = happinessSlider.Get();
    // With the meter at 0, two lives left give true and no lives give false; without a meter it is
    // false.
    m_outOfFuel = meter && meter->Value() <= 0.0f && !(gm && gm->lifeHit <= 0);
    CopyEffect();
    // Ends a blink in progress, whose later steps would fade the wreck's picture and switch the
    // trigger back on.
    StopAllSequences();
    if (Image* picture = Object().GetComponent<Image>()) {
        picture->sprite = deadSprite;
    }
    PlayEffect(&SoundManager::explosion);
    SetChildActive(Object(), "particles", true);
    SetChildActive(Object(), "FlameOne", false);
    SetChildActive(Object(), "FlameTwo", false);
    if (SceneObject* o = CCloudParalax.Get()) {
        if (auto* clouds = o->GetComponent<CC_CloudParalax>()) {
            clouds->speed = 0.0f;
        }
    }
    if (MainMenuScene* run = mainMenuScript.Get()) {
        run->StopAllSequences();
        run->CancelAllCalls();
    }
    ScheduleCall("GameOver", kGameOverDelay);
    // Cancelled by name so that the GameOver call scheduled just above survives; from here the run
    // earns no more distance or coins.
    CancelCall("DistanceCounter");
}

void ShipCollision::GameOver() {
    if (Prefs::GetInt(pref::kRemoveAd) == 0) {
        if (AdsCallerManager* ads = AdsCallerManager::Instance) {
            ads->LevelCompleteAdCall();
        }
    }
    CancelCall("GameOver");
    GameManager* gm = GameManager::Instance();
    const auto q = static_cast<size_t>(Random::Range(0, 10));
    // The draw is 0 to 9, so with fewer than ten quotes it can miss the list, and the text then
    // stays as it was.
    if (Text* quote = quotes.Get(); quote && gm && q < gm->quotes.size()) {
        quote->SetText(gm->quotes[q]);
    }
    SetActive(GameOverPopUp, true);
    if (Text* distance = score.Get()) {
        distance->SetText(TextBuffer().Add(distanceCount).Add("0 Meters").View());
    }
    // Compares in the units the panel shows: 12 ticks are 120, which beats a stored 110 but not a
    // stored 120. The new record is written before the best-score text reads it back.
    const bool beaten = Prefs::GetInt(pref::kHighscore) < distanceCount * 10;
    if (beaten) {
        Prefs::SetInt(pref::kHighscore, distanceCount * 10);
        Prefs::SaveSoon();
    }
    if (Text* best = bestScore.Get()) {
        best->SetText(TextBuffer().Add("Best: ").Add(Prefs::GetInt(pref::kHighscore)).Add(" Meters").View());
    }
    SetActive(newBest, beaten);
    if (Text* why = cause.Get()) {
        why->SetText(m_outOfFuel ? kOutOfFuel : kWrecked);
    }
    if (SceneObject* picture = boat.Get()) {
        if (Image* image = picture->GetComponent<Image>()) {
            image->SetNativeSize();
        }
    }
    Object().SetActive(false);
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->StopBg();
        sound->PlayBackGround(3);
    }
    // With a count of 3, 6 or 9 the player is asked, as long as kFeedBack is still 0; RateUsScene
    // sets it to 1.
    if (gm && gm->FeedBack % 3 == 0 && Prefs::GetInt(pref::kFeedBack) == 0) {
        if (MainMenuScene* run = mainMenuScript.Get()) {
            run->AskForRating();
        } else if (MenuManager* menus = MenuManager::Instance()) {
            menus->PushMenu(GameState::RateUs);
        }
    }
}

void ShipCollision::OnTapPress() {
    if (MenuManager* menus = MenuManager::Instance()) {
        menus->PopMenuToState(GameState::StartScene);
    }
}

} // namespace snow
