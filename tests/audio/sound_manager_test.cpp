/*
 * Checks which audio source each SoundManager call starts, stops or gives a clip, and how the
 * stored "sound" preference governs volume and music. Clips and play state are checked straight
 * after a call, while managed volumes follow the preference only when a frame is stepped. Where
 * the state of a source does not show enough, such as the order of two stops or a one-shot, a
 * MemoryTraceSink on the engine's trace records the operations. The sink is a local that dies
 * before the scene does, so it is detached with SetSink(nullptr) first.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "platform/diagnostics/log.h"
#include "support/case_name.h"
#include "support/headless_scene.h"
#include "trace_sinks.h"

namespace snow::test {
namespace {

// Every source starts at volume 0.5, so a volume the rule did not set is easy to tell.
constexpr const char* kSoundScene = R"({
  "assets": {"clips": ["BGz0", "BGz1", "BGz2", "BGz3", "click", "tune", "music"]},
  "objects": [
    {"name": "AdsCallerManager", "components": [{"type": "AdsCallerManager"}]},
    {"name": "SoundManager", "components": [
        {"type": "AudioSource", "volume": 0.5, "clip": "BGz1"},
        {"type": "SoundManager", "Looper": "./Looper", "OneShotLooper": "./OneShotLooper",
         "BGz": ["BGz0", "BGz1", "BGz2", "BGz3"], "bgmusic": "./bgmusic", "settingclick": "click"}
    ], "children": [
        {"name": "Looper", "components": [{"type": "AudioSource", "loop": true, "volume": 0.5}]},
        {"name": "OneShotLooper", "components": [{"type": "AudioSource", "volume": 0.5}]},
        {"name": "bgmusic", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.5}]}
    ]}
  ]
})";

class SoundScene : public HeadlessScene {
public:
    // No frame is stepped here, so a test can still store a setting that the first frame will see.
    SoundScene() { m_loaded = MustLoad(kSoundScene); }
    [[nodiscard]] bool Loaded() const { return m_loaded; }
    SoundManager& Manager() { return *Get<SoundManager>("SoundManager"); }
    // This source is on the same object as the manager itself; the other three are on child
    // objects.
    AudioSource& Own() { return *Get<AudioSource>("SoundManager"); }
    AudioSource& Looper() { return *Get<AudioSource>("SoundManager/Looper"); }
    AudioSource& OneShotLooper() { return *Get<AudioSource>("SoundManager/OneShotLooper"); }
    AudioSource& Music() { return *Get<AudioSource>("SoundManager/bgmusic"); }
    AudioClip Clip(const char* name) { return GetEngine().GetAssets().FindClip(name); }
    void SetSound(int32_t value) { GetEngine().GetPrefs().SetInt("sound", value); }
    // The order is own source, one-shot looper, looper. The music source is left out because the
    // volume rule must not touch it.
    [[nodiscard]] std::vector<float> ManagedVolumes() {
        return {Own().Volume(), OneShotLooper().Volume(), Looper().Volume()};
    }

private:
    bool m_loaded = false;
};

struct VolumeCase : NamedCase {
    // Empty means that the key is never stored, which is a different case from a stored 0.
    std::optional<int32_t> sound;
    float volume;
};

class SoundVolumeRule : public testing::TestWithParam<VolumeCase> {};

// Sets the three managed sources from the next frame and leaves the music alone.
TEST_P(SoundVolumeRule, SetsSourcesNotMusic) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    if (GetParam().sound) {
        s.SetSound(*GetParam().sound);
    }
    s.Step();
    const float v = GetParam().volume;
    EXPECT_EQ(s.ManagedVolumes(), (std::vector<float>{v, v, v}));
    EXPECT_EQ(s.Music().Volume(), 0.5f);
}

// The setting reads backwards: 0 or no key is full volume and 1 is silence. For 2 and -1 the
// sources must stay at the scene's 0.5, which shows that the rule set nothing rather than picking
// a default.
INSTANTIATE_TEST_SUITE_P(, SoundVolumeRule,
                         testing::Values(VolumeCase{"NoKeyStored", std::nullopt, 1.0f}, VolumeCase{"SoundOn", 0, 1.0f},
                                         VolumeCase{"SoundOff", 1, 0.0f},
                                         VolumeCase{"OtherValueIgnored", 2, 0.5f},
                                         VolumeCase{"NegativeIgnored", -1, 0.5f}),
                         CaseName{});

// A change of the setting reaches even a playing loop on the next frame.
TEST(SoundManager, ASettingReachesAPlayingLoop) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().PlayLooper(s.Clip("tune"));
    s.Step();
    ASSERT_EQ(s.ManagedVolumes(), (std::vector<float>{1, 1, 1}));
    s.SetSound(1);
    EXPECT_EQ(s.ManagedVolumes(), (std::vector<float>{1, 1, 1})) << "not before the next frame";
    s.Step();
    EXPECT_EQ(s.ManagedVolumes(), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(s.Looper().IsPlaying());
    // An unknown value keeps whatever volume was last set: here that is 0 from the setting before,
    // where the parameterized cases keep the scene's 0.5.
    s.SetSound(2);
    s.Step(3);
    EXPECT_EQ(s.ManagedVolumes(), (std::vector<float>{0, 0, 0})) << "as on the frame before";
    s.SetSound(0);
    s.Step();
    EXPECT_EQ(s.ManagedVolumes(), (std::vector<float>{1, 1, 1}));
}

TEST(SoundManager, StopBgStopsTheOwnSourceThenTheLooper) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    // Own source, looper and music all play before the call, so the checks show both what StopBg
    // stops and what it spares.
    s.Own().Play();
    s.Manager().PlayLooper(s.Clip("tune"));
    s.Music().Play();
    MemoryTraceSink sink;
    // Attached only after the sources were started, so the trace holds what StopBg does and
    // nothing earlier.
    s.GetEngine().GetTrace().SetSink(&sink);
    s.Manager().StopBg();
    s.GetEngine().GetTrace().SetSink(nullptr);
    EXPECT_FALSE(s.Own().IsPlaying());
    EXPECT_FALSE(s.Looper().IsPlaying());
    EXPECT_TRUE(s.Music().IsPlaying()) << "the music source is not background audio";
    const auto stops = sink.Matching(R"("op":"stop")");
    // Exactly two stops are expected, in this order. A trace line names the source by its object's
    // own name, so the child appears as "Looper" without its parent's path.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NE(stops[0].find(R"("source":"SoundManager")"), std::string::npos) << stops[0];
    EXPECT_NE(stops[1].find(R"("source":"Looper")"), std::string::npos) << stops[1];
}

// PlayBackGround assigns the track without starting it.
TEST(SoundManager, BackGroundAssignsOnly) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    for (int32_t index = 0; index < 4; ++index) {
        // Each round begins with the own source stopped, so a playing source later in the round
        // could only come from PlayBackGround or the Step after it. The Step is there to catch a
        // start put off to the next frame.
        s.Manager().StopBg();
        s.Manager().PlayBackGround(index);
        EXPECT_EQ(s.Own().Clip(), s.Clip(("BGz" + std::to_string(index)).c_str()));
        EXPECT_FALSE(s.Own().IsPlaying());
        s.Step();
        EXPECT_FALSE(s.Own().IsPlaying());
    }
    EXPECT_EQ(s.GetEngine().GetAudio().IsPlaying(s.Own()), false);
}

// PlayBackGround outside the tracks logs and keeps the clip.
TEST(SoundManager, BackGroundOutsideTracksLogs) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    LogCapture log;
    // The scene has four tracks, 0 to 3, so 4 is the first index past the end and -1 the first
    // below it. Each call must log one error and leave the scene's own clip, BGz1, in place.
    s.Manager().PlayBackGround(4);
    s.Manager().PlayBackGround(-1);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(s.Own().Clip(), s.Clip("BGz1"));
}

TEST(SoundManager, PlayLooperMakesTheClipTheLoopersAndStartsIt) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    s.Manager().PlayLooper(s.Clip("BGz3"));
    EXPECT_EQ(s.Looper().Clip(), s.Clip("BGz3"));
    EXPECT_TRUE(s.Looper().IsPlaying());
    EXPECT_FALSE(s.Own().IsPlaying());
}

// PlayOneShots plays on the own source without changing its clip.
TEST(SoundManager, OneShotsKeepTheSourcesClip) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    MemoryTraceSink sink;
    s.GetEngine().GetTrace().SetSink(&sink);
    s.Manager().PlayOneShots(s.Manager().settingclick);
    s.GetEngine().GetTrace().SetSink(nullptr);
    // The first count takes in one-shots on any source and the second pins the clip and source, so
    // together they rule out an extra shot elsewhere. The one-shot also leaves IsPlaying false on
    // the own source.
    ASSERT_EQ(sink.Count(R"("op":"oneshot")"), 1);
    EXPECT_EQ(sink.Count(R"("op":"oneshot","clip":"click","source":"SoundManager")"), 1) << sink.lines.at(0);
    EXPECT_EQ(s.Own().Clip(), s.Clip("BGz1"));
    EXPECT_FALSE(s.Own().IsPlaying());
}

// Music starts and stops only with sound on and starting it hides the banner.
TEST(SoundManager, MusicFollowsSoundAndHidesBanner) {
    SoundScene s;
    ASSERT_TRUE(s.Loaded());
    s.Step(); // the ad controller makes its banner on its first frame
    MemoryTraceSink sink;
    s.GetEngine().GetTrace().SetSink(&sink);

    s.SetSound(1);
    // No frame is stepped between storing the setting and the call, so bgmusicplay has to read the
    // preference at the time of the call.
    s.Manager().bgmusicplay();
    EXPECT_FALSE(s.Music().IsPlaying());
    EXPECT_EQ(sink.Count(R"("ad":"banner","call":"hide")"), 0) << "sound off: no banner hidden either";

    s.SetSound(0);
    s.Manager().bgmusicplay();
    EXPECT_TRUE(s.Music().IsPlaying());
    // The sink is not emptied between the calls, so this is the total so far: none from the call
    // with sound off and one from this call.
    EXPECT_EQ(sink.Count(R"("ad":"banner","call":"hide")"), 1);

    s.SetSound(1);
    // Stopping obeys the same setting as starting: with 1 stored the call does nothing, and the
    // music ends only when it is called again with 0 stored.
    s.Manager().bgmusicstop();
    EXPECT_TRUE(s.Music().IsPlaying()) << "switched off after it started: it keeps playing";

    s.SetSound(0);
    s.Manager().bgmusicstop();
    EXPECT_FALSE(s.Music().IsPlaying());
    s.GetEngine().GetTrace().SetSink(nullptr);
}

TEST(SoundManager, OneMadeOnDemandGetsItsOwnSource) {
    HeadlessScene s;
    ASSERT_TRUE(s.MustLoad(R"({"objects": []})"));
    // The scene is empty, so Instance has to create the manager, and its audio source along with
    // it.
    SoundManager* made = SoundManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->Object().GetComponent<AudioSource>(), nullptr);
    // An empty clip, and a stop with nothing playing, must both be harmless even before the
    // manager's first frame.
    made->PlayOneShots({});
    made->StopBg();
    s.Step();
    EXPECT_EQ(made->Object().GetComponent<AudioSource>()->Volume(), 1.0f);
}

} // namespace
} // namespace snow::test
