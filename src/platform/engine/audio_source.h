#pragma once

#include "platform/scene/asset_table.h"
#include "platform/scene/behaviour.h"

namespace snow {

/// Plays clips. The engine hands every request to its audio backend (a real mixer, or a recorder when headless)
/// and traces it.
class AudioSource final : public Behaviour {
    SNOW_COMPONENT(AudioSource)
public:
    void reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDestroyed() override;
    [[nodiscard]] bool WantsContacts() const override { return false; }

    void Play();
    void Stop();
    /// Plays a clip once over whatever the source plays; the assigned clip is not changed.
    void PlayOneShot(AudioClip oneShot, float volumeScale = 1.0f);
    void SetClip(AudioClip c);
    [[nodiscard]] AudioClip Clip() const { return clip; }
    void SetVolume(float v);
    [[nodiscard]] float Volume() const { return volume; }
    [[nodiscard]] bool IsPlaying() const;

    AudioClip clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnEnable = false;

private:
    bool m_playing = false;
    bool m_autoPlayed = false;
    friend class RecordingAudio;
};

/// What a backend does with audio requests.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual void PlayOneShot(AudioSource& source, AudioClip clip, float volume) = 0;
    virtual void SetVolume(AudioSource& source, float volume) = 0;
    /// The source is going away: release whatever plays for it.
    virtual void Release(AudioSource& source) = 0;
    /// Whether the source's own clip is still sounding (a non-looping clip ends by itself).
    [[nodiscard]] virtual bool IsPlaying(const AudioSource& source) const = 0;
};

/// The headless backend: keeps only what was asked, so tests can read it.
class RecordingAudio final : public AudioBackend {
public:
    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, AudioClip clip, float volume) override;
    void SetVolume(AudioSource& source, float volume) override;
    void Release(AudioSource& source) override;
    [[nodiscard]] bool IsPlaying(const AudioSource& source) const override;

    int oneShots = 0;
    int plays = 0;
    int stops = 0;
};

} // namespace snow
