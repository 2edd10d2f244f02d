/*
 * Checks how audio sources map onto SDL_mixer channels, and when clips are read and let go. The
 * fixture writes tone files, loads a scene whose sources name them, and makes the mixer backend
 * the engine's audio, so calls on a source end up as channels the tests can inspect. Some tests
 * put in a reader that only records requests; they then hand samples back by ticket, which fixes
 * the moment a read finishes. Setup and teardown run in opposite orders because the backend
 * depends on both the scene's asset table and the open library.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio_source.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_library.h"
#include "support/headless_scene.h"
#include "support/test_dir.h"

namespace snow::test {
namespace {

/// Seconds of a quiet sine as a 16-bit mono WAV file: three are long enough to be still sounding when checked.
void WriteTone(const std::string& path, float hertz, uint32_t seconds = 3) {
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples(seconds * kRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * hertz * static_cast<double>(i) / kRate));
    }
    // Three seconds give 66150 samples and 132300 bytes; eight give 176400 samples and 352800
    // bytes.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::string wav;
    // Both helpers append a value's bytes as they lie in memory, which matches the little-endian
    // order of RIFF on a little-endian host.
    auto put32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header make 36, plus the samples.
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    // Length of the format fields that follow: four of 2 bytes and two of 4 bytes.
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(kRate);
    // Bytes per second: one channel of 2-byte samples, so 44100.
    put32(kRate * 2);
    // Bytes per sample frame, then bits per sample; both must agree with the int16_t data.
    put16(2);
    put16(16);
    wav += "data";
    put32(dataBytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    WriteFile(path, wav);
}

// Music and Other share one clip on purpose, so that a channel can only be told apart by its
// source. No source names blip; tests play it as a one-shot. The clip names match the WAV files
// written in SetUp.
constexpr const char* kScene = R"({"assets": {"clips": ["hum", "blip", "tune", "song"]}, "objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "hum", "loop": true}]},
    {"name": "Other", "components": [{"type": "AudioSource", "clip": "hum", "loop": true}]},
    {"name": "Tune", "components": [{"type": "AudioSource", "clip": "tune", "loop": true}]},
    {"name": "Song", "components": [{"type": "AudioSource", "clip": "song", "loop": true}]}
]})";

/// The mixer on SDL's dummy audio driver (real channels, no sound card), with the scene's sources on it.
class SdlMixer : public testing::Test {
protected:
    void SetUp() override {
        // The hint has to be set before the library opens audio, and override priority makes it
        // win over an SDL_AUDIODRIVER environment variable.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        m_library = std::make_unique<SdlLibrary>(SdlLibrary::Audio);
        ASSERT_TRUE(m_library->HasAudio()) << SDL_GetError();
        const std::string dir = FreshTestDir();
        std::filesystem::create_directories(dir + "/sounds");
        WriteTone(dir + "/sounds/hum.wav", 220.0f);
        WriteTone(dir + "/sounds/blip.wav", 880.0f);
        // Music tracks: long enough to be read only when they play.
        WriteTone(dir + "/sounds/tune.wav", 330.0f, 8);
        WriteTone(dir + "/sounds/song.wav", 440.0f, 8);
        m_scene = std::make_unique<HeadlessScene>();
        ASSERT_TRUE(m_scene->MustLoad(kScene));
        m_audio = std::make_unique<SdlAudio>(m_scene->GetEngine().GetAssets(), dir + "/sounds");
        ASSERT_TRUE(m_audio->Open()) << m_audio->Error();
        // From here on, calls such as Play on a source reach this mixer; the engine is given a
        // plain pointer, and the fixture keeps ownership.
        m_scene->GetEngine().SetAudio(m_audio.get());
        music = m_scene->Get<AudioSource>("Music");
        other = m_scene->Get<AudioSource>("Other");
        blip = m_scene->GetEngine().GetAssets().FindClip("blip");
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, and the scene is still null if the
        // audio check was what failed.
        if (m_scene) {
            m_scene->GetEngine().SetAudio(nullptr);
        }
        // The backend goes first, while the scene whose assets it was given and the library it
        // plays through still exist.
        m_audio.reset();
        m_scene.reset();
        m_library.reset();
    }

    /// Channels that sound now, other than the given ones.
    static std::vector<int> PlayingExcept(std::vector<int> except) {
        std::vector<int> out;
        // An argument of -1 returns the number of channels without changing it, so channels added
        // during a test are covered too.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
            if (Mix_Playing(ch) != 0 && std::find(except.begin(), except.end(), ch) == except.end()) {
                out.push_back(ch);
            }
        }
        return out;
    }
    // A volume of -1 asks for the present value and leaves it as it is.
    static int VolumeOf(int channel) { return Mix_Volume(channel, -1); }

    std::unique_ptr<SdlLibrary> m_library;
    std::unique_ptr<HeadlessScene> m_scene;
    std::unique_ptr<SdlAudio> m_audio;
    // Both belong to the scene and must not be used once their object is destroyed or the scene is
    // reset.
    AudioSource* music = nullptr;
    AudioSource* other = nullptr;
    AudioClip blip;
};

// A music track is read when it plays and let go once another starts while it is silent.
TEST_F(SdlMixer, MusicIsReadWhenPlayedAndLetGo) {
    const AssetTable& assets = m_scene->GetEngine().GetAssets();
    const AudioClip tuneClip = assets.FindClip("tune");
    const AudioClip songClip = assets.FindClip("song");
    auto* tune = m_scene->Get<AudioSource>("Tune");
    auto* song = m_scene->Get<AudioSource>("Song");
    EXPECT_TRUE(m_audio->LoadClip(blip));
    EXPECT_TRUE(m_audio->IsLoaded(blip)) << "an effect is read at loading";
    EXPECT_TRUE(m_audio->LoadClip(tuneClip)) << "its file is there";
    EXPECT_FALSE(m_audio->IsLoaded(tuneClip)) << "a track waits for its first play";

    tune->Play();
    EXPECT_TRUE(m_audio->IsLoaded(tuneClip));
    EXPECT_TRUE(m_audio->IsPlaying(*tune));
    song->Play();
    EXPECT_TRUE(m_audio->IsLoaded(tuneClip)) << "both sound, so both stay";
    EXPECT_TRUE(m_audio->IsPlaying(*tune));

    tune->Stop();
    EXPECT_TRUE(m_audio->IsLoaded(tuneClip)) << "let go only when another track starts";
    // Song is already sounding, yet this second Play counts as a start, and that is what drops the
    // silent tune.
    song->Play();
    EXPECT_FALSE(m_audio->IsLoaded(tuneClip));
    EXPECT_TRUE(m_audio->IsPlaying(*song));
    EXPECT_FALSE(m_audio->IsPlaying(*tune));

    tune->Play();
    EXPECT_TRUE(m_audio->IsPlaying(*tune)) << "read again";
    EXPECT_TRUE(m_audio->IsLoaded(songClip)) << "the other one still sounds";
    EXPECT_TRUE(m_audio->IsPlaying(*song));
    EXPECT_TRUE(m_audio->IsLoaded(blip)) << "effects are never let go";
}

/// Keeps the reads asked for; the test hands back their samples when it chooses.
struct HeldReads final : SoundReader {
    struct Asked {
        uint32_t ticket;
        std::string path;
        int rate;
    };
    // Returns at once without reading anything, so the clip stays pending until the test calls
    // ClipRead with the recorded ticket.
    void Read(uint32_t ticket, const std::string& path, int rate) override { reads.push_back({ticket, path, rate}); }
    std::vector<Asked> reads;
};

// A track read away from the frame starts when it comes unless its source was stopped.
TEST_F(SdlMixer, ATrackReadAwayStartsWhenItComes) {
    const AssetTable& assets = m_scene->GetEngine().GetAssets();
    const AudioClip tuneClip = assets.FindClip("tune");
    auto* tune = m_scene->Get<AudioSource>("Tune");
    auto* song = m_scene->Get<AudioSource>("Song");
    HeldReads reader;
    m_audio->SetSoundReader(&reader);

    tune->Play();
    ASSERT_EQ(reader.reads.size(), 1u) << "the track goes to the reader, not into the mixer";
    EXPECT_EQ(reader.reads[0].rate, 22050) << "read in the mixer's own format";
    EXPECT_NE(reader.reads[0].path.find("tune"), std::string::npos);
    EXPECT_FALSE(m_audio->IsLoaded(tuneClip));
    EXPECT_FALSE(m_audio->IsPlaying(*tune));
    EXPECT_TRUE(m_audio->IsWaiting(*tune));
    tune->Play();
    EXPECT_EQ(reader.reads.size(), 1u) << "asked once while it is read";

    // A constant level will do, since the test looks at playing and loaded states and not at the
    // sound itself.
    const std::vector<int16_t> samples(22050 * 3, 1000);
    m_audio->ClipRead(reader.reads[0].ticket, samples.data(), samples.size(), true);
    EXPECT_TRUE(m_audio->IsLoaded(tuneClip));
    EXPECT_TRUE(m_audio->IsPlaying(*tune)) << "started as soon as it came";
    EXPECT_FALSE(m_audio->IsWaiting(*tune));
    // The ticket was used up by the first delivery, so a repeat must not disturb the track now
    // playing.
    m_audio->ClipRead(reader.reads[0].ticket, samples.data(), samples.size(), true);
    EXPECT_TRUE(m_audio->IsPlaying(*tune)) << "a ticket counts once";

    song->Play();
    ASSERT_EQ(reader.reads.size(), 2u);
    song->Stop();
    EXPECT_FALSE(m_audio->IsWaiting(*song));
    // Stopping cancelled the wait but not the read: the samples are still kept, and only the start
    // is left out.
    m_audio->ClipRead(reader.reads[1].ticket, samples.data(), samples.size(), true);
    EXPECT_FALSE(m_audio->IsPlaying(*song)) << "stopped before its track came: it stays silent";
    EXPECT_TRUE(m_audio->IsLoaded(assets.FindClip("song")));
}

// Effects differ from tracks here: a track asked for early starts on arrival, whereas an early
// one-shot is dropped, since a late effect would no longer fit what is on screen.
TEST_F(SdlMixer, AnEffectReadAwayFromTheFrameIsLeftOutUntilItHasCome) {
    HeldReads reader;
    m_audio->SetSoundReader(&reader);
    EXPECT_TRUE(m_audio->LoadClip(blip)) << "the loading screen moves on while it is read";
    ASSERT_EQ(reader.reads.size(), 1u);
    EXPECT_FALSE(m_audio->IsLoaded(blip));
    m_audio->PlayOneShot(*music, blip, 1.0f);
    const std::vector<int16_t> samples(2205, 1000);
    m_audio->ClipRead(reader.reads[0].ticket, samples.data(), samples.size(), true);
    EXPECT_TRUE(m_audio->IsLoaded(blip));
    EXPECT_FALSE(m_audio->IsPlaying(*music)) << "the early one-shot did not wait to sound late";
    // With -1 the call counts the sounding channels, so 0 also rules out a one-shot on a channel
    // the source does not own.
    EXPECT_EQ(Mix_Playing(-1), 0);
    m_audio->PlayOneShot(*music, blip, 1.0f);
    EXPECT_EQ(Mix_Playing(-1), 1) << "once it has come it plays";
}

// A delivery marked as failed, with no samples, makes the backend read the file itself within the
// same call, so the waiting source still starts.
TEST_F(SdlMixer, ATrackTheReaderCannotReadIsReadInTheMixer) {
    const AudioClip tuneClip = m_scene->GetEngine().GetAssets().FindClip("tune");
    auto* tune = m_scene->Get<AudioSource>("Tune");
    HeldReads reader;
    m_audio->SetSoundReader(&reader);
    tune->Play();
    ASSERT_EQ(reader.reads.size(), 1u);
    m_audio->ClipRead(reader.reads[0].ticket, nullptr, 0, false);
    EXPECT_TRUE(m_audio->IsLoaded(tuneClip));
    EXPECT_TRUE(m_audio->IsPlaying(*tune));
}

TEST_F(SdlMixer, ASourcesVolumeReachesEverythingItStillPlays) {
    music->Play();
    other->Play();
    const int own = m_audio->ChannelOf(*music);
    const int others = m_audio->ChannelOf(*other);
    ASSERT_GE(own, 0);
    ASSERT_GE(others, 0);
    EXPECT_NE(own, others) << "each source has a channel of its own";
    EXPECT_TRUE(m_audio->IsPlaying(*music));
    music->PlayOneShot(blip, 0.5f);
    const std::vector<int> shots = PlayingExcept({own, others});
    ASSERT_EQ(shots.size(), 1u) << "the one-shot takes a free channel";
    const int shot = shots[0];
    EXPECT_EQ(VolumeOf(own), MIX_MAX_VOLUME);
    EXPECT_EQ(VolumeOf(shot), MIX_MAX_VOLUME / 2) << "source volume times the one-shot's scale";

    struct Step {
        float volume;
        int own;
        int shot;
    };
    // Zero comes first for a reason: going back to 64 afterwards works only if the shot's scale is
    // remembered apart from the channel's volume, which is 0 by then.
    for (const Step& s : {Step{0.0f, 0, 0}, Step{1.0f, 128, 64}, Step{0.5f, 64, 32}}) {
        music->SetVolume(s.volume);
        EXPECT_EQ(VolumeOf(own), s.own) << "volume " << s.volume;
        EXPECT_EQ(VolumeOf(shot), s.shot) << "volume " << s.volume;
        EXPECT_EQ(VolumeOf(others), MIX_MAX_VOLUME) << "another source keeps its own volume";
    }
}

// The volume is set before the source has anything playing, so it has to be applied when a channel
// starts and not just when the volume changes.
TEST_F(SdlMixer, AMutedSourceStartsMuted) {
    music->SetVolume(0.0f);
    music->Play();
    music->PlayOneShot(blip, 1.0f);
    const int own = m_audio->ChannelOf(*music);
    ASSERT_GE(own, 0);
    EXPECT_EQ(VolumeOf(own), 0);
    const std::vector<int> shots = PlayingExcept({own});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(VolumeOf(shots[0]), 0);
}

// One-shots run on channels apart from the source's own, so Stop halts just the latter. The source
// holds on to that channel while silent, and the next Play uses it again.
TEST_F(SdlMixer, StopEndsTheSourcesClipButNotItsOneShots) {
    music->Play();
    music->PlayOneShot(blip, 1.0f);
    const int own = m_audio->ChannelOf(*music);
    music->Stop();
    EXPECT_FALSE(m_audio->IsPlaying(*music));
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(Mix_Playing(own), 0);
    EXPECT_EQ(PlayingExcept({own}).size(), 1u);
    music->Play();
    EXPECT_EQ(m_audio->ChannelOf(*music), own) << "the source keeps its channel";
    EXPECT_TRUE(music->IsPlaying());
}

// A destroyed source falls silent and gives back its channel.
TEST_F(SdlMixer, ADestroyedSourceFreesItsChannel) {
    music->Play();
    // The number is taken now because the source cannot be asked for it once it is destroyed.
    const int own = m_audio->ChannelOf(*music);
    m_scene->GetScene().Destroy(m_scene->Find("Music"));
    m_scene->Step();
    EXPECT_EQ(Mix_Playing(own), 0);
    other->Play();
    EXPECT_EQ(m_audio->ChannelOf(*other), own) << "the freed channel is the first one handed out again";
}

// SDL_mixer starts with 8 channels, so 40 overlapping shots fit only if the backend allocates
// more. The three-second blip keeps the first shots sounding while the last are started, and
// nothing else plays, so the exclusion list is empty.
TEST_F(SdlMixer, OneShotsGetMoreChannelsWhenEveryOneIsBusy) {
    for (int i = 0; i < 40; ++i) {
        other->PlayOneShot(blip, 1.0f);
    }
    EXPECT_EQ(PlayingExcept({}).size(), 40u) << "channels are added when every one is busy";
}

} // namespace
} // namespace snow::test
