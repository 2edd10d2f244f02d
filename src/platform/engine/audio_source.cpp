/*
 * Turns calls on a sound source into a trace event and a request to the engine's current audio
 * backend. The source keeps the wanted state (clip, volume, playing flag), and the backend reads
 * it from the source it is handed. The event is finished before the backend is called, so the
 * trace shows the request whatever the backend does with it. The recording backend at the end
 * makes no sound and counts requests.
 */
#include "platform/engine/audio_source.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"

namespace snow {

namespace {
// The clip is passed apart from the source because a one-shot's clip is not the assigned one. A
// missing clip is written as null, so the key is present in each of these events.
void TraceSound(std::string_view op, const AudioSource& source, AudioClip clip) {
    Engine& e = Engine::Get();
    auto ev = e.GetTrace().Begin("sound");
    if (ev.Active()) {
        ev.W().Field("op", op);
        ev.W().Key("clip");
        if (clip.IsNone()) {
            ev.W().Null();
        } else {
            ev.W().String(e.GetAssets().ClipName(clip));
        }
        ev.W().Field("source", source.Object().Name());
    }
}
} // namespace

void AudioSource::reflect(Reflector& r) {
    Behaviour::reflect(r);
    r.field("clip", clip);
    r.field("volume", volume);
    r.field("loop", loop);
    r.field("playOnEnable", playOnEnable);
    r.field("playing", m_playing);
}

void AudioSource::OnEnable() {
    // The flag is never cleared here, so hiding and showing the object again does not start the
    // sound a second time.
    if (playOnEnable && !m_autoPlayed) {
        m_autoPlayed = true;
        Play();
    }
}

void AudioSource::OnDestroyed() { Engine::Get().GetAudio().Release(*this); }

void AudioSource::Play() {
    m_playing = true;
    TraceSound("play", *this, clip);
    Engine::Get().GetAudio().Play(*this);
}

void AudioSource::Stop() {
    m_playing = false;
    TraceSound("stop", *this, clip);
    Engine::Get().GetAudio().Stop(*this);
}

void AudioSource::PlayOneShot(AudioClip oneShot, float volumeScale) {
    TraceSound("oneshot", *this, oneShot);
    Engine::Get().GetAudio().PlayOneShot(*this, oneShot, volumeScale);
}

void AudioSource::SetClip(AudioClip c) {
    // Assigning the same clip again leaves no trace event. A new clip is only stored: the backend
    // is not told, and the playing flag stays as it was.
    if (c == clip) {
        return;
    }
    clip = c;
    TraceSound("assign", *this, clip);
}

void AudioSource::SetVolume(float v) {
    if (v == volume) {
        return;
    }
    volume = v;
    {
        auto ev = Engine::Get().GetTrace().Begin("sound");
        if (ev.Active()) {
            ev.W().Field("op", "volume").FieldFloat("value", v).Field("source", Object().Name());
        }
    }
    Engine::Get().GetAudio().SetVolume(*this, v);
}

// The flag stays set when a clip runs out by itself, so the backend has to agree that it still
// sounds.
bool AudioSource::IsPlaying() const { return m_playing && Engine::Get().GetAudio().IsPlaying(*this); }

void RecordingAudio::Play(AudioSource& source) {
    ++plays;
    source.m_playing = true;
}
void RecordingAudio::Stop(AudioSource& source) {
    ++stops;
    source.m_playing = false;
}
void RecordingAudio::PlayOneShot(AudioSource&, AudioClip, float) { ++oneShots; }
void RecordingAudio::SetVolume(AudioSource&, float) {}
void RecordingAudio::Release(AudioSource&) {}
bool RecordingAudio::IsPlaying(const AudioSource& source) const { return source.m_playing; }

} // namespace snow
