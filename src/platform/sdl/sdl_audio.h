#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio_source.h"
#include "platform/sound_files.h"

struct Mix_Chunk;

namespace snow {

class AssetTable;

/// Plays the engine's audio requests on SDL_mixer. Each source that plays its own clip gets a channel of its own,
/// kept until the source goes away; one-shots take any free channel among the rest. A source's volume reaches
/// whatever still sounds on its channels.
class SdlAudio final : public AudioBackend {
public:
    /// `soundDir` holds NAME.wav (NAME.ogg in the browser) for every clip name of `assets`.
    SdlAudio(const AssetTable& assets, std::string soundDir);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// Opens the audio device; false (with the reason in Error) when there is none.
    bool Open();
    [[nodiscard]] bool IsOpen() const { return m_open; }
    [[nodiscard]] const std::string& Error() const { return m_error; }
    /// Loads a clip's sound now (the loading screen walks them all); false when its file cannot be read. A long
    /// clip (a music track) is only checked here: it is read when first played, and let go again once another long
    /// clip starts while it is silent.
    bool LoadClip(AudioClip clip);
    /// Whether the clip's sound is in memory now.
    [[nodiscard]] bool IsLoaded(AudioClip clip) const;

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void PlayOneShot(AudioSource& source, AudioClip clip, float volume) override;
    void SetVolume(AudioSource& source, float volume) override;
    void Release(AudioSource& source) override;
    [[nodiscard]] bool IsPlaying(const AudioSource& source) const override;

    /// The channel kept for a source's own clip, or -1 when it has none yet.
    [[nodiscard]] int ChannelOf(const AudioSource& source) const;

private:
    struct ChannelUse {
        const AudioSource* owner = nullptr;
        Mix_Chunk* chunk = nullptr;
        float scale = 1.0f; ///< a one-shot's own volume factor
    };

    Mix_Chunk* Chunk(AudioClip clip);
    /// The clip's entry, emptied first when the handle now names another sound; SIZE_MAX for none. Loads nothing.
    size_t Slot(AudioClip clip);
    [[nodiscard]] std::string PathOf(size_t index) const {
        return m_soundDir + m_chunkNames[index] + std::string(kSoundFiles.extension);
    }
    [[nodiscard]] bool IsSounding(const Mix_Chunk* chunk) const;
    /// Frees every long clip but `keep` that no channel plays.
    void DropSilentLongClips(const Mix_Chunk* keep);
    int SourceChannel(const AudioSource& source);
    int FreeEffectChannel();
    void Grow(int sourceChannels, int effectChannels);
    static int MixVolume(float volume);

    const AssetTable& m_assets;
    std::string m_soundDir;
    bool m_open = false;
    std::string m_error;
    std::vector<Mix_Chunk*> m_chunks;
    std::vector<std::string> m_chunkNames;
    std::vector<bool> m_tried;
    std::vector<bool> m_long; ///< read on first play, not at loading, and freed while silent
    std::unordered_map<const AudioSource*, int> m_sourceChannels;
    std::vector<ChannelUse> m_channels;
    std::vector<int> m_freeSourceChannels;
    int m_reserved = 0; ///< channels [0, m_reserved) belong to sources, the rest play one-shots
};

} // namespace snow
