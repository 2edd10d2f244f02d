/*
 * Plays the game's effects, loops and music, and keeps source volumes in step with the sound
 * preference, where 0 means audible and 1 means muted. Effects pass from PlayEffect through
 * PlayOneShots to the manager's own source, while loops use Looper. OnFrame rereads the preference
 * each frame, so a change there needs no call into this class. The bgmusic object is separate: its
 * play and stop handlers check the preference themselves.
 */
#include "audio/sound_manager.h"

#include <string>

#include "core/preference_keys.h"
#include "services/ads_caller_manager.h"

namespace snow {

void SoundManager::reflect(Reflector& r) {
    Singleton<SoundManager>::reflect(r);
    r.field("Looper", Looper);
    r.field("OneShotLooper", OneShotLooper);
    r.field("BGz", BGz);
    r.field("bgmusic", bgmusic);
    r.field("gameStartclick", gameStartclick);
    r.field("boatunlock", boatunlock);
    r.field("settingclick", settingclick);
    r.field("purchasingClick", purchasingClick);
    r.field("lockedButtonClick", lockedButtonClick);
    r.field("backButtonClick", backButtonClick);
    r.field("leftButtonClick", leftButtonClick);
    r.field("rightButtonClick", rightButtonClick);
    r.field("shieldActivate", shieldActivate);
    r.field("bigRock", bigRock);
    r.field("cheekabouy", cheekabouy);
    r.field("crubanrockbouy", crubanrockbouy);
    r.field("iceRock", iceRock);
    r.field("jamesBondIsland", jamesBondIsland);
    r.field("rockmine", rockmine);
    r.field("sharkfin", sharkfin);
    r.field("mine", mine);
    r.field("explosion", explosion);
    r.field("fuelSound", fuelSound);
    r.handler("StopBg", &SoundManager::StopBg);
    r.handler("PlayBackGround", &SoundManager::PlayBackGround);
    r.handler("bgmusicplay", &SoundManager::bgmusicplay);
    r.handler("bgmusicstop", &SoundManager::bgmusicstop);
}

void SoundManager::OnCreate() {
    // The manager's own source is required; a manager created on demand gets one here.
    if (!Object().GetComponent<AudioSource>()) {
        Object().AddComponent<AudioSource>();
    }
}

AudioSource* SoundManager::OwnSource() const { return Object().GetComponent<AudioSource>(); }

// Looks the source up through the object that holds the given one, and passes null through so that
// OnFrame can skip unset references.
AudioSource* SoundManager::FirstSourceOn(const AudioSource* any) {
    return any ? any->Object().GetComponent<AudioSource>() : nullptr;
}

void SoundManager::OnFrame() {
    int32_t sound = Prefs::GetInt(pref::kSound);
    float volume;
    if (sound == 0) {
        volume = 1.0f;
    } else if (sound == 1) {
        // Muting only lowers the volume and stops nothing, so a loop still running is heard again
        // once the preference returns to 0.
        volume = 0.0f;
    } else {
        // Any other stored value leaves the volumes as they are.
        return;
    }
    if (AudioSource* own = OwnSource()) {
        own->SetVolume(volume);
    }
    if (AudioSource* s = FirstSourceOn(OneShotLooper.Get())) {
        s->SetVolume(volume);
    }
    if (AudioSource* s = FirstSourceOn(Looper.Get())) {
        s->SetVolume(volume);
    }
}

void SoundManager::PlayOneShots(AudioClip clip) {
    if (AudioSource* own = OwnSource()) {
        own->PlayOneShot(clip, 1.0f);
    }
}

void SoundManager::PlayLooper(AudioClip clip) {
    if (AudioSource* looper = Looper.Get()) {
        looper->SetClip(clip);
        looper->Play();
    }
}

void SoundManager::StopBg() {
    if (AudioSource* own = OwnSource()) {
        own->Stop();
    }
    if (AudioSource* looper = Looper.Get()) {
        looper->Stop();
    }
}

void SoundManager::PlayBackGround(int32_t index) {
    // The negative test comes before the cast, which would turn -1 into a huge index. With three
    // tracks, 0 to 2 pass, while 3 is logged and changes nothing.
    if (index < 0 || static_cast<size_t>(index) >= BGz.size()) {
        Log::Error("SoundManager.PlayBackGround(" + std::to_string(index) + "): there are " +
                   std::to_string(BGz.size()) + " background tracks");
        return;
    }
    if (AudioSource* own = OwnSource()) {
        // Only selects the clip; Play is not called here.
        own->SetClip(BGz[static_cast<size_t>(index)]);
    }
}

void SoundManager::bgmusicplay() {
    if (Prefs::GetInt(pref::kSound) != 0) {
        return;
    }
    if (SceneObject* o = bgmusic.Get()) {
        if (auto* s = o->GetComponent<AudioSource>()) {
            s->Play();
        }
    }
    // Reached only with sound on, but even when bgmusic is unset or has no source.
    if (AdsCallerManager* ads = AdsCallerManager::Instance) {
        ads->HideBanner();
    }
}

void SoundManager::bgmusicstop() {
    // The stop acts only while the preference is still 0, so a caller that mutes must call this
    // before storing the new value.
    if (Prefs::GetInt(pref::kSound) != 0) {
        return;
    }
    if (SceneObject* o = bgmusic.Get()) {
        if (auto* s = o->GetComponent<AudioSource>()) {
            s->Stop();
        }
    }
}

// Taking a pointer to member lets callers name a clip without holding the manager; with no
// instance the call does nothing.
void PlayEffect(AudioClip SoundManager::*clip) {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlayOneShots(sound->*clip);
    }
}

} // namespace snow
