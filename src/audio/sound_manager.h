#pragma once

#include <vector>

#include "core/singleton.h"
#include "platform/engine/audio_source.h"
#include "platform/scene/asset_table.h"

namespace snow {

/// The game's one audio service: one-shot effects, the background track assignment, the looped track, and every
/// frame the player's sound setting applied to the volume of its sources.
class SoundManager final : public Singleton<SoundManager> {
    SNOW_COMPONENT(SoundManager)
public:
    void reflect(Reflector& r) override;
    void OnCreate() override;
    void OnFrame() override;

    /// Plays the clip once on the manager's own source.
    void PlayOneShots(AudioClip clip);
    /// Makes the clip Looper's and starts it.
    void PlayLooper(AudioClip clip);
    /// Stops the manager's own source, then Looper.
    void StopBg();
    /// Assigns background track `index` to the own source without starting it.
    void PlayBackGround(int32_t index);
    void bgmusicplay();
    void bgmusicstop();

    // Audio Sources
    Ref<AudioSource> Looper;
    Ref<AudioSource> OneShotLooper;
    // BG Sounds
    std::vector<AudioClip> BGz;
    // OneShot Sounds
    ObjectRef bgmusic;
    AudioClip gameStartclick;
    AudioClip boatunlock;
    AudioClip settingclick;
    AudioClip purchasingClick;
    AudioClip lockedButtonClick;
    AudioClip backButtonClick;
    AudioClip leftButtonClick;
    AudioClip rightButtonClick;
    AudioClip shieldActivate;
    AudioClip bigRock;
    AudioClip cheekabouy;
    AudioClip crubanrockbouy;
    AudioClip iceRock;
    AudioClip jamesBondIsland;
    AudioClip rockmine;
    AudioClip sharkfin;
    AudioClip mine;
    AudioClip explosion;
    std::vector<AudioClip> fuelSound;

private:
    /// The first audio source on the manager's own object (required: one is added when missing).
    [[nodiscard]] AudioSource* OwnSource() const;
    static AudioSource* FirstSourceOn(const AudioSource* any);
};

/// Plays one of the sound manager's clips once on its own source, when there is a sound manager: a request that no
/// caller waits on.
void PlayEffect(AudioClip SoundManager::*clip);

} // namespace snow
