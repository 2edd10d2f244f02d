#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio_source.h"
#include "platform/engine/sound_files.h"

struct Mix_Chunk;

namespace snow {

class AssetTable;

/// Reads sound files into samples away from the frame, where the platform can (a browser decodes compressed sound
/// on threads of its own): decoding them in the mixer would hold the loading screen for hundreds of milliseconds and
/// a frame that starts a music track for tens. The samples come back through `SdlAudio::ClipRead` on a later frame.
class SoundReader {
public:
    virtual ~SoundReader() = default;
    /// Starts reading the file at `path` as mono 16-bit samples at `rate` Hz.
    virtual void Read(uint32_t ticket, const std::string& path, int rate) = 0;
};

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
    /// clip starts while it is silent. With a reader, an effect is only asked for here and comes a little later.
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

    /// Sounds are read by `reader` from now on (none: in the mixer). A source told to play a track still being read
    /// starts when it has come, unless it was stopped or went away meanwhile; a one-shot of an effect still being
    /// read is left out, as late is worse than not at all.
    void SetSoundReader(SoundReader* reader) { m_reader = reader; }
    /// The samples of the read `ticket` (mono, 16 bits, at the mixer's rate); `ok` false when the reader could not
    /// read the file, which is then read in the mixer after all. A read that is no longer wanted is dropped.
    void ClipRead(uint32_t ticket, const int16_t* samples, size_t count, bool ok);
    /// Whether a source waits for its track to be read.
    [[nodiscard]] bool IsWaiting(const AudioSource& source) const { return m_waiting.contains(&source); }

private:
    struct ChannelUse {
        const AudioSource* owner = nullptr;
        Mix_Chunk* chunk = nullptr;
        float scale = 1.0f; ///< a one-shot's own volume factor
    };

    Mix_Chunk* Chunk(AudioClip clip);
    /// Reads the clip's file in the mixer; false when it cannot.
    bool LoadNow(size_t index);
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
    std::vector<uint32_t> m_reading; ///< the ticket of a read under way for the clip, 0 for none
    SoundReader* m_reader = nullptr;
    uint32_t m_lastTicket = 0;
    struct Waiting {
        AudioSource* source = nullptr;
        size_t clip = 0;
    };
    std::unordered_map<const AudioSource*, Waiting> m_waiting; ///< sources to start once their track is read
    std::unordered_map<const AudioSource*, int> m_sourceChannels;
    std::vector<ChannelUse> m_channels;
    std::vector<int> m_freeSourceChannels;
    int m_reserved = 0; ///< channels [0, m_reserved) belong to sources, the rest play one-shots
};

} // namespace snow
