/*
 * Turns clip handles into SDL_mixer chunks and plays them on numbered channels. `Slot` ties a
 * handle to its entry in the parallel per-clip vectors, and `Chunk` fills the entry, either at
 * once through the mixer or later through the reader, whose answer arrives in `ClipRead` and
 * starts the sources waiting for it. Channels below `m_reserved` are handed to sources and the
 * ones above it to one-shots, with `m_channels` recording who uses what. `Open` has to succeed
 * first: until then `Slot` refuses every clip, so nothing is loaded or played.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/diagnostics/log.h"
#include "platform/scene/asset_table.h"

namespace snow {

namespace {
// Both the starting sizes of the two shares and the steps by which they grow; `kMaxChannels` caps
// their sum.
constexpr int kSourceChannels = 16;
constexpr int kEffectChannels = 16;
constexpr int kMaxChannels = 256;
} // namespace

SdlAudio::SdlAudio(const AssetTable& assets, std::string soundDir) : m_assets(assets), m_soundDir(std::move(soundDir)) {
    // `PathOf` simply joins directory, name and extension, so the slash must be there. An empty
    // directory stays empty, as a lone slash would point at the root.
    if (!m_soundDir.empty() && m_soundDir.back() != '/') {
        m_soundDir += '/';
    }
}

SdlAudio::~SdlAudio() {
    // Chunks exist only after a successful `Open`, so an object that never opened has nothing to
    // free.
    if (!m_open) {
        return;
    }
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : m_chunks) {
        if (c) {
            Mix_FreeChunk(c);
        }
    }
    Mix_CloseAudio();
}

int SdlAudio::MixVolume(float volume) {
    // The mixer counts volume from 0 to 128: 0.5 becomes 64, and anything above 1 is held at 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool SdlAudio::Open() {
    if (m_open) {
        return true;
    }
    // The caller must have started SDL's audio subsystem; this class neither starts nor stops it.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        m_error = "SDL's audio is not running";
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    // ALSA with no devices at all fails to open and fills the terminal with its complaints first.
    if (driver && std::strcmp(driver, "alsa") == 0 && SDL_GetNumAudioDevices(0) == 0) {
        m_error = "no audio device (ALSA lists none)";
        return false;
    }
    // The game's sounds are made mono at 22050 Hz and nothing is panned: mixing in their own format keeps every
    // decoded clip at its file's size (a quarter of stereo at 44100 Hz), for no loss. SDL turns the mix into
    // whatever the device plays.
    if (Mix_OpenAudioDevice(22050, MIX_DEFAULT_FORMAT, 1, 512, nullptr, 0) != 0) {
        m_error = Mix_GetError();
        return false;
    }
    // The last 0 in the call above forbids SDL to alter the requested format. `ClipRead` depends
    // on that, since it hands 16-bit mono samples to the mixer without converting them.
    m_open = true;
    Grow(kSourceChannels, kEffectChannels);
    return true;
}

void SdlAudio::Grow(int sourceChannels, int effectChannels) {
    const int total = std::min(kMaxChannels, sourceChannels + effectChannels);
    const int oldReserved = m_reserved;
    Mix_AllocateChannels(total);
    // At least one channel is always left for one-shots. Growing the sources' share from 16 to 32
    // beside 16 effect channels gives 48 in total: 16 to 31 pass to the sources and 32 to 47 serve
    // effects.
    m_reserved = std::min(sourceChannels, total - 1);
    Mix_ReserveChannels(m_reserved);
    m_channels.resize(static_cast<size_t>(total));
    // Only channels new to the sources' share are added, so one already held by a source is never
    // offered twice. `SourceChannel` takes from the back, which is why the list is sorted in
    // descending order.
    for (int ch = m_reserved - 1; ch >= oldReserved; --ch) {
        m_freeSourceChannels.push_back(ch);
    }
    // Lowest channels first.
    std::sort(m_freeSourceChannels.begin(), m_freeSourceChannels.end(), std::greater<>());
}

size_t SdlAudio::Slot(AudioClip clip) {
    std::string_view name = m_assets.ClipName(clip);
    if (!m_open || name.empty()) {
        return SIZE_MAX;
    }
    const auto index = static_cast<size_t>(clip.index);
    // The per-clip vectors are always resized together, so an index valid for one is valid for
    // all.
    if (index >= m_chunks.size()) {
        const size_t n = std::max(index + 1, m_assets.Clips().size());
        m_chunks.resize(n, nullptr);
        m_chunkNames.resize(n);
        m_tried.resize(n, false);
        m_long.resize(n, false);
        m_reading.resize(n, 0);
    }
    // Also true on the first use of an entry, whose stored name is still empty; that is when
    // `m_long` is first worked out.
    if (m_chunkNames[index] != name) {
        // Another scene names this handle differently.
        if (m_chunks[index]) {
            // Any channel might be playing the old chunk, so all of them are stopped before its
            // memory goes.
            Mix_HaltChannel(-1);
            Mix_FreeChunk(m_chunks[index]);
            m_chunks[index] = nullptr;
        }
        m_chunkNames[index] = std::string(name);
        m_tried[index] = false;
        // Forgetting the ticket makes `ClipRead` drop the old sound's samples if they still
        // arrive.
        m_reading[index] = 0;
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(PathOf(index), ec);
        // A file whose size cannot be read counts as short, so `LoadClip` tries to load it and
        // reports the failure.
        m_long[index] = !ec && bytes > kSoundFiles.longClipBytes;
    }
    return index;
}

Mix_Chunk* SdlAudio::Chunk(AudioClip clip) {
    const size_t index = Slot(clip);
    if (index == SIZE_MAX) {
        return nullptr;
    }
    if (!m_tried[index]) {
        // Set before the attempt, so a file that fails is not read again at every play.
        m_tried[index] = true;
        if (m_reader) {
            // Zero means that no read is under way, so the counter skips it when it wraps:
            // 4294967295 is followed by 1.
            m_reading[index] = ++m_lastTicket == 0 ? ++m_lastTicket : m_lastTicket;
            int rate = 0;
            Uint16 format = 0;
            int channels = 0;
            Mix_QuerySpec(&rate, &format, &channels);
            m_reader->Read(m_reading[index], PathOf(index), rate);
            // Null here means not yet rather than failed; callers tell the two apart by
            // `m_reading`.
            return nullptr;
        }
        LoadNow(index);
    }
    return m_chunks[index];
}

bool SdlAudio::LoadNow(size_t index) {
    const std::string path = PathOf(index);
    m_chunks[index] = Mix_LoadWAV(path.c_str());
    if (!m_chunks[index]) {
        Log::Warning("sound " + m_chunkNames[index] + ": cannot load " + path + ": " + Mix_GetError());
    }
    return m_chunks[index] != nullptr;
}

void SdlAudio::ClipRead(uint32_t ticket, const int16_t* samples, size_t count, bool ok) {
    const auto it = std::find(m_reading.begin(), m_reading.end(), ticket);
    // Idle clips hold ticket 0, so without this test a zero ticket would match the first of them.
    if (ticket == 0 || it == m_reading.end()) {
        return; // the handle names another sound by now
    }
    const auto index = static_cast<size_t>(it - m_reading.begin());
    m_reading[index] = 0;
    if (ok && count > 0) {
        // The mixer plays the samples as they are (they are read in its own format) and frees them with the chunk.
        const size_t bytes = count * sizeof(int16_t);
        // The copy comes from SDL's allocator because `Mix_FreeChunk` releases it with SDL's own
        // free, and does so only when `allocated` is set. The mixer just keeps the pointer, so the
        // samples can be filled in after the chunk is made.
        auto* copy = static_cast<Uint8*>(SDL_malloc(bytes));
        Mix_Chunk* chunk = copy ? Mix_QuickLoad_RAW(copy, static_cast<Uint32>(bytes)) : nullptr;
        if (chunk) {
            std::memcpy(copy, samples, bytes);
            chunk->allocated = 1;
            m_chunks[index] = chunk;
        } else {
            SDL_free(copy);
        }
    }
    // Covers a failed read, an empty one and a failed allocation alike: the file is then decoded
    // by the mixer, within this call.
    if (!m_chunks[index]) {
        LoadNow(index);
    }
    // The sources are gathered first and started afterwards, because `Play` itself changes
    // `m_waiting` and would upset the loop over it.
    std::vector<AudioSource*> start;
    for (auto w = m_waiting.begin(); w != m_waiting.end();) {
        if (w->second.clip == index) {
            start.push_back(w->second.source);
            w = m_waiting.erase(w);
        } else {
            ++w;
        }
    }
    for (AudioSource* source : start) {
        // The source may have been given another clip while it waited; then this sound is no
        // longer its own.
        if (source->Clip().index == static_cast<int32_t>(index)) {
            Play(*source);
        }
    }
}

bool SdlAudio::LoadClip(AudioClip clip) {
    const size_t index = Slot(clip);
    if (index == SIZE_MAX) {
        return false;
    }
    if (m_long[index]) {
        std::error_code ec;
        return std::filesystem::is_regular_file(PathOf(index), ec);
    }
    // `Chunk` must run first, as it is what starts a read. With a reader, true can mean merely
    // that the sound has been asked for.
    return Chunk(clip) != nullptr || m_reading[index] != 0;
}

bool SdlAudio::IsLoaded(AudioClip clip) const {
    const auto index = static_cast<size_t>(clip.index);
    return clip.index >= 0 && index < m_chunks.size() && m_chunkNames[index] == m_assets.ClipName(clip) &&
           m_chunks[index] != nullptr;
}

bool SdlAudio::IsSounding(const Mix_Chunk* chunk) const {
    for (size_t ch = 0; ch < m_channels.size(); ++ch) {
        // The mixer still names the last chunk of a channel that has finished, so the channel must
        // also be playing.
        if (Mix_Playing(static_cast<int>(ch)) != 0 && Mix_GetChunk(static_cast<int>(ch)) == chunk) {
            return true;
        }
    }
    return false;
}

void SdlAudio::DropSilentLongClips(const Mix_Chunk* keep) {
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (m_long[i] && m_chunks[i] && m_chunks[i] != keep && !IsSounding(m_chunks[i])) {
            // The records must forget the chunk before it is freed: a later chunk could get the
            // same address and be mistaken for it in `IsPlaying`.
            for (ChannelUse& use : m_channels) {
                if (use.chunk == m_chunks[i]) {
                    use.chunk = nullptr;
                }
            }
            Mix_FreeChunk(m_chunks[i]);
            m_chunks[i] = nullptr;
            m_tried[i] = false; // read again when next played
        }
    }
}

int SdlAudio::ChannelOf(const AudioSource& source) const {
    auto it = m_sourceChannels.find(&source);
    return it == m_sourceChannels.end() ? -1 : it->second;
}

int SdlAudio::SourceChannel(const AudioSource& source) {
    if (int ch = ChannelOf(source); ch >= 0) {
        return ch;
    }
    // With none free, the sources' share grows by 16 while the number of effect channels stays the
    // same. At the cap the answer is -1 and the source stays silent.
    if (m_freeSourceChannels.empty()) {
        const int effects = static_cast<int>(m_channels.size()) - m_reserved;
        if (static_cast<int>(m_channels.size()) >= kMaxChannels) {
            return -1;
        }
        Grow(m_reserved + kSourceChannels, effects);
        if (m_freeSourceChannels.empty()) {
            return -1;
        }
    }
    const int ch = m_freeSourceChannels.back();
    m_freeSourceChannels.pop_back();
    // It may have been an effect channel before the sources' share grew.
    Mix_HaltChannel(ch);
    m_channels[static_cast<size_t>(ch)] = {&source, nullptr, 1.0f};
    m_sourceChannels[&source] = ch;
    return ch;
}

int SdlAudio::FreeEffectChannel() {
    // The first pass looks for an idle channel; if all are busy the effects' share grows once and
    // the second pass finds a new one. With channels 16 to 31 busy, the total goes from 32 to 48
    // and channel 32 is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int ch = m_reserved; ch < static_cast<int>(m_channels.size()); ++ch) {
            if (Mix_Playing(ch) == 0) {
                return ch;
            }
        }
        if (static_cast<int>(m_channels.size()) >= kMaxChannels) {
            break;
        }
        Grow(m_reserved, static_cast<int>(m_channels.size()) - m_reserved + kEffectChannels);
    }
    return -1;
}

void SdlAudio::Play(AudioSource& source) {
    // A new request replaces a waiting one, so the source cannot be started twice.
    m_waiting.erase(&source);
    Mix_Chunk* chunk = Chunk(source.Clip());
    if (!chunk) {
        const size_t index = static_cast<size_t>(source.Clip().index);
        if (!source.Clip().IsNone() && index < m_reading.size() && m_reading[index] != 0) {
            // Its track is being read: it starts once it has come. What it played so far ends now, as it would.
            if (int ch = ChannelOf(source); ch >= 0) {
                Mix_HaltChannel(ch);
            }
            m_waiting[&source] = {&source, index};
        }
        return;
    }
    const int ch = SourceChannel(source);
    if (ch < 0) {
        return;
    }
    Mix_HaltChannel(ch);
    // The volume is set before the sound starts, so that no early slice of it sounds at the old volume.
    Mix_Volume(ch, MixVolume(source.Volume()));
    m_channels[static_cast<size_t>(ch)] = {&source, chunk, 1.0f};
    Mix_PlayChannel(ch, chunk, source.loop ? -1 : 0);
    // Done after the new track has started, so the source's previous track, halted above, counts
    // as silent and is freed.
    if (m_long[static_cast<size_t>(source.Clip().index)]) {
        DropSilentLongClips(chunk);
    }
}

void SdlAudio::Stop(AudioSource& source) {
    // Without this, a track still being read would start after the stop. One-shots of the source
    // play on, as only its own channel is halted.
    m_waiting.erase(&source);
    if (int ch = ChannelOf(source); ch >= 0) {
        Mix_HaltChannel(ch);
    }
}

void SdlAudio::PlayOneShot(AudioSource& source, AudioClip clip, float volume) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) {
        return;
    }
    const int ch = FreeEffectChannel();
    if (ch < 0) {
        return; // every channel is busy: this one is dropped, as a mixer does
    }
    Mix_Volume(ch, MixVolume(source.Volume() * volume));
    // The factor is kept so that `SetVolume` can apply it again: a source at 0.5 with a one-shot
    // at 0.5 gives 0.25, or 32 for the mixer.
    m_channels[static_cast<size_t>(ch)] = {&source, chunk, volume};
    Mix_PlayChannel(ch, chunk, 0);
}

void SdlAudio::SetVolume(AudioSource& source, float volume) {
    for (size_t ch = 0; ch < m_channels.size(); ++ch) {
        const ChannelUse& use = m_channels[ch];
        // This reaches the source's own channel and its one-shots. Finished channels may match
        // too, which does no harm, since a volume is set again before anything starts on them.
        if (use.owner == &source) {
            Mix_Volume(static_cast<int>(ch), MixVolume(volume * use.scale));
        }
    }
}

// Must be called before the source is destroyed, since the maps and channel records hold its
// address.
void SdlAudio::Release(AudioSource& source) {
    m_waiting.erase(&source);
    auto it = m_sourceChannels.find(&source);
    if (it != m_sourceChannels.end()) {
        Mix_HaltChannel(it->second);
        m_freeSourceChannels.push_back(it->second);
        m_sourceChannels.erase(it);
    }
    // One-shots play out; they no longer follow a volume, and the address may soon be another source's.
    for (ChannelUse& use : m_channels) {
        if (use.owner == &source) {
            use.owner = nullptr;
        }
    }
}

bool SdlAudio::IsPlaying(const AudioSource& source) const {
    const int ch = ChannelOf(source);
    if (ch < 0) {
        return false;
    }
    const ChannelUse& use = m_channels[static_cast<size_t>(ch)];
    // One-shots do not count, and a source waiting for its track reports false, because `Play` has
    // halted its channel.
    return use.chunk && Mix_Playing(ch) != 0 && Mix_GetChunk(ch) == use.chunk;
}

} // namespace snow
