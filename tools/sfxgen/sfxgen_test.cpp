/*
 * Tests recipes on their way from text to WAV bytes: parsing, rendering, levelling and encoding.
 * Most tests write a small recipe as a string, parse and render it, then measure the samples with
 * the helpers at the top, so a failure may come from any of those stages. Parameterised tables
 * cover the parser's errors and the loop lengths. The GameRecipes tests read the real recipe file
 * instead and check limits on the clips and on their mix. Sample counts written as plain numbers
 * assume 22050 samples a second.
 */
#include "music_sequencer.h"
#include "recipe_error.h"
#include "recipe_parser.h"
#include "loudness.h"
#include "sound_generator.h"
#include "synth.h"
#include "wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

namespace sfxgen {
namespace {

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte is cast before its shift because a byte promotes to signed int, where 0x80 and
    // up shifted by 24 would not fit. Four bytes must exist from `at` on, since nothing is
    // bounds-checked.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
}

// A gain of 1.0 gives 0 dB and 0.5 about -6. Zero gives minus infinity, so silence passes an upper
// limit and fails a lower one.
double Db(double gain)
{
    return 20.0 * std::log10(gain);
}

// Root mean square over the half-open range [from, to). An empty range gives 0 instead of a
// division by zero; `to` must not exceed the size.
double Rms(const std::vector<double>& s, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += s[i] * s[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The noise layer has to stay first, because the seed test changes layers[0].
const char* const kBeep = R"(
sound beep
layer noise
  adsr 0.001 0.05 0 0.05
  lowpass 3000
layer square
  freq 880 440
  adsr 0.002 0.2 0.3 0.1
  length 0.2
  gain 12          # far too loud on purpose: levelling must bring it back under full scale
  drive 4
end
)";

struct BadRecipe {
    const char* label;
    const char* text;
    // Counted from 1. It can be earlier than the line where the parser is able to notice the
    // mistake.
    int line;
    const char* message; // a piece of the expected message
};

// A failing case prints as its label, not as its bytes.
void PrintTo(const BadRecipe& bad, std::ostream* os)
{
    *os << bad.label;
}

class ParserErrors : public testing::TestWithParam<BadRecipe> {};

TEST_P(ParserErrors, ReportLineAndReason)
{
    const BadRecipe& bad = GetParam();
    // Parsing has to throw: FAIL records the failure and returns when it does not. An exception
    // other than RecipeError is not caught here and fails the test through the framework.
    try {
        RecipeParser::Parse(bad.text);
        FAIL() << "no error for: " << bad.text;
    } catch (const RecipeError& error) {
        EXPECT_EQ(error.Line(), bad.line) << error.what();
        EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
}

const char* const kKitAndMusicHead = "kit k\nhit k\nlayer sine\nfreq 60\nend\n"
                                     "music m\ntempo 120\nsteps 4\nkit k\nvoice lead sine\n";
const std::string kUnknownHit = std::string(kKitAndMusicHead) + "pattern A\ndrums k . x .\n";

INSTANTIATE_TEST_SUITE_P(
    , ParserErrors,
    testing::Values(
        BadRecipe{"UnknownTopLevel", "# c\nnoise x\n", 2, "expected 'sound'"},
        BadRecipe{"BadName", "sound a/b\n", 1, "may only use"},
        BadRecipe{"DuplicateName", "sound a\nlayer noise\nend\nmusic a\n", 4, "already"},
        BadRecipe{"UnknownWave", "sound a\n\nlayer pulse\n", 3, "unknown wave"},
        BadRecipe{"PropertyBeforeLayer", "sound a\nadsr 0 0 0 0\n", 2, "after a 'layer'"},
        BadRecipe{"UnknownKeyword", "sound a\nlayer sine\nfreq 1\nwobble 3\n", 4, "unknown keyword 'wobble'"},
        BadRecipe{"TooFewValues", "sound a\nlayer sine\nadsr 0 0 0\n", 3, "adsr ATTACK"},
        BadRecipe{"NotANumber", "sound a\nlayer sine\nfreq 44O\n", 3, "must be a number"},
        BadRecipe{"OutOfRange", "sound a\nlayer sine\nfreq 440\nadsr 0 0 1.5 0\n", 4, "sustain must be between"},
        BadRecipe{"AboveNyquist", "sound a\nlayer sine\nfreq 20000\n", 3, "frequency must be between"},
        BadRecipe{"DutyOnSine", "sound a\nlayer sine\nduty 0.2\n", 3, "only applies to square"},
        BadRecipe{"MissingFreq", "sound a\nlayer saw\nadsr 0 0 0 0\nlayer noise\nend\n", 2, "needs a 'freq'"},
        BadRecipe{"NoLayers", "sound a\npeak -3\nend\n", 3, "has no layers"},
        BadRecipe{"NeverClosed", "sound a\nlayer noise\n\n", 1, "never closed"},
        BadRecipe{"RepeatNotWhole", "sound a\nlayer noise\nrepeat 2.5 0.1\n", 3, "whole number"},
        BadRecipe{"KitLayerWithoutHit", "kit k\nlayer noise\n", 2, "after a 'hit'"},
        BadRecipe{"UnknownKit", "music m\ntempo 120\nkit nope\n", 3, "no kit called 'nope'"},
        BadRecipe{"FreqInVoice", "music m\ntempo 120\nvoice lead sine\nfreq 440\n", 4, "does not belong in a voice"},
        BadRecipe{"KeywordAsVoice", "music m\nvoice song sine\n", 2, "is a keyword"},
        BadRecipe{"BadNote", "music m\nvoice lead sine\npattern A\nlead C4 H4\n", 4, "'H4' is not a note"},
        BadRecipe{"HoldAfterRest", "music m\nvoice lead sine\npattern A\nlead C4 . -\n", 4, "holds nothing"},
        BadRecipe{"UnknownTrack", "music m\nvoice lead sine\npattern A\nbass C4\n", 4, "neither a voice"},
        BadRecipe{"UnknownHit", kUnknownHit.c_str(), 12, "kit 'k' has no hit 'x'"},
        BadRecipe{"TooManySteps", "music m\nsteps 2\nvoice lead sine\npattern A\nlead C4 D4 E4\n", 5, "more than 2"},
        BadRecipe{"TooFewSteps", "music m\nsteps 4\nvoice lead sine\npattern A\nlead C4\nlead D4\nsong A\n", 6,
                  "has 2 steps, not 4"},
        BadRecipe{"StepsAfterPattern", "music m\nvoice v sine\npattern A\nsteps 8\n", 4, "before the first pattern"},
        BadRecipe{"UnknownPatternInSong", "music m\ntempo 90\npattern A\nsong A B\n", 4, "no pattern called 'B'"},
        BadRecipe{"NoTempo", "music m\npattern A\nsong A\nend\n", 4, "needs a 'tempo'"},
        BadRecipe{"NoSong", "music m\ntempo 100\npattern A\nend\n", 4, "needs a 'song'"}),
    [](const testing::TestParamInfo<BadRecipe>& test) { return std::string(test.param.label); });

TEST(Parser, ReadsNotesChordsHoldsAndDrums)
{
    // The `adsr` line follows the head's `voice lead sine`, so it sets that voice's envelope. The
    // two `lead` lines continue one track: two steps each make the four that `steps 4` asks for.
    const std::string text = std::string(kKitAndMusicHead) +
                             "  adsr 0.01 0.1 0.5 0.2   # comment after values\n"
                             "pattern A\n"
                             "lead C4 F#3+Bb2\n"
                             "lead - .\n"
                             "drums kk . k .\n"
                             "song A A\n"
                             "end\n";
    const RecipeBook book = RecipeParser::Parse(text);
    ASSERT_EQ(book.music.size(), 1u);
    const MusicRecipe& m = book.music[0];
    // The order holds pattern indexes, not names: `song A A` plays pattern 0 twice.
    EXPECT_EQ(m.order, (std::vector<int>{0, 0}));
    EXPECT_DOUBLE_EQ(m.voices[0].tone.envelope.sustain, 0.5);
    const auto& lead = m.patterns[0].voiceTracks[0];
    ASSERT_EQ(lead.size(), 4u);
    // A note is 12 * (octave + 1) plus its semitone: C4 is 60, F#3 is 48 + 6 = 54 and Bb2 is 36 +
    // 10 = 46. A chord keeps its written order.
    EXPECT_EQ(lead[0].midiNotes, (std::vector<int>{60}));
    EXPECT_EQ(lead[1].midiNotes, (std::vector<int>{54, 46}));
    EXPECT_EQ(lead[2].kind, NoteCell::Kind::Hold);
    EXPECT_EQ(lead[3].kind, NoteCell::Kind::Rest);
    // A `.` becomes an empty string, and `kk` stays one cell because both characters share a step.
    EXPECT_EQ(m.patterns[0].drumTrack, (std::vector<std::string>{"kk", "", "k", ""}));
}

TEST(WavWriter, HeaderDescribesSixteenBitMonoPcm)
{
    const std::vector<std::int16_t> pcm{0, 1, -1, 32767, -32768};
    const std::vector<std::uint8_t> bytes = WavWriter::Encode(pcm, kSampleRate);
    // 44 header bytes plus five samples of two bytes. Being an ASSERT, it also keeps the fixed
    // offsets below inside the vector.
    ASSERT_EQ(bytes.size(), 44u + 10u);
    EXPECT_EQ(Tag(bytes, 0), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size field itself: 54 - 8 =
    // 46.
    EXPECT_EQ(Read32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Tag(bytes, 8), "WAVE");
    EXPECT_EQ(Tag(bytes, 12), "fmt ");
    EXPECT_EQ(Read32(bytes, 16), 16u);
    EXPECT_EQ(Read16(bytes, 20), 1u);       // PCM
    EXPECT_EQ(Read16(bytes, 22), 1u);       // mono
    EXPECT_EQ(Read32(bytes, 24), 22050u);   // sample rate
    EXPECT_EQ(Read32(bytes, 28), 44100u);   // bytes per second
    EXPECT_EQ(Read16(bytes, 32), 2u);       // block align
    EXPECT_EQ(Read16(bytes, 34), 16u);      // bits
    EXPECT_EQ(Tag(bytes, 36), "data");
    EXPECT_EQ(Read32(bytes, 40), 10u);
    // Samples little-endian, two's complement.
    EXPECT_EQ(Read16(bytes, 46), 0x0001u);
    // Sample i sits at byte 44 + 2 * i, so offset 48 is the third sample, -1.
    EXPECT_EQ(Read16(bytes, 48), 0xFFFFu);
    EXPECT_EQ(Read16(bytes, 50), 0x7FFFu);
    EXPECT_EQ(Read16(bytes, 52), 0x8000u);
}

TEST(WavWriter, ClampsBeyondFullScale)
{
    // The scale is 32767 on both sides, so clamping gives -32767 and not -32768. 0.5 scales to
    // 16383.5, which rounds to 16384.
    EXPECT_EQ(WavWriter::ToPcm16({1.5, -2.0, 0.5}), (std::vector<std::int16_t>{32767, -32767, 16384}));
}

TEST(Generation, IsDeterministicAndFollowsTheSeed)
{
    const RecipeBook book = RecipeParser::Parse(kBeep);
    const auto first = WavWriter::Encode(WavWriter::ToPcm16(SoundGenerator::RenderEffect(book.effects[0])), 22050);
    const auto second = WavWriter::Encode(WavWriter::ToPcm16(SoundGenerator::RenderEffect(book.effects[0])), 22050);
    EXPECT_EQ(first, second);

    // The noise must come from the seed, not from anything that happens to be stable by accident.
    EffectRecipe reseeded = book.effects[0];
    // Layer 0 of kBeep is the noise. Nothing else in the copy changes, so a difference in the
    // output can only come from the seed.
    reseeded.layers[0].seed += 1;
    const auto other = WavWriter::Encode(WavWriter::ToPcm16(SoundGenerator::RenderEffect(reseeded)), 22050);
    EXPECT_NE(first, other);
}

TEST(Generation, EffectIsAudibleAndLevelledBelowFullScale)
{
    const RecipeBook book = RecipeParser::Parse(kBeep);
    const std::vector<double> s = SoundGenerator::RenderEffect(book.effects[0]);
    // 2000 samples are about 91 ms. The assertion also keeps the 110-sample slice below inside the
    // buffer.
    ASSERT_GT(s.size(), 2000u);
    // Level takes the smaller of two gains, so reaching the loudness target shows that the peak
    // ceiling did not hold this effect back.
    EXPECT_NEAR(Loudness::ShortTermMax(s, kSampleRate), SoundGenerator::kEffectLoudness, 0.01);
    // -8.5 dB is a gain of about 0.376, just under the 0.38 used on the PCM values below.
    EXPECT_LE(Db(Synth::Peak(s)), -8.5 + 0.01);
    const std::vector<std::int16_t> pcm = WavWriter::ToPcm16(s);
    const auto loudest = std::max_element(pcm.begin(), pcm.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(*loudest), 32767 * 0.38);
    // Starts at once and dies away to silence instead of stopping with a click.
    EXPECT_GT(Db(Synth::Peak(std::vector<double>(s.begin(), s.begin() + 110))), -36.0);
    EXPECT_LT(std::abs(s.back()), 1e-4);
}

// `steps` is the length of one pattern and `beat` the number of steps in a beat. 120 bpm, 16
// steps, beat 4 and 2 patterns last 2 * 16 * 60 / (120 * 4) = 4 seconds, or 88200 samples.
struct LoopCase {
    double tempo;
    int steps;
    int beat;
    int patterns;
};

// The framework finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoopCase.
void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.tempo << " bpm, " << c.steps << " steps of 1/" << c.beat << " beat, " << c.patterns << " patterns";
}

class MusicLoopLength : public testing::TestWithParam<LoopCase> {};

// Matches tempo times steps.
TEST_P(MusicLoopLength, Matches)
{
    const LoopCase& c = GetParam();
    std::ostringstream text;
    text << "music m\ntempo " << c.tempo << "\nsteps " << c.steps << "\nbeat " << c.beat
         << "\nvoice lead triangle\npattern A\nlead C4";
    // `lead C4` fills the first step, so steps - 1 rests complete the pattern. Any other number
    // would be a parser error.
    for (int i = 1; i < c.steps; ++i) {
        text << " .";
    }
    text << "\nsong";
    for (int i = 0; i < c.patterns; ++i) {
        text << " A";
    }
    text << "\nend\n";
    const RecipeBook book = RecipeParser::Parse(text.str());
    const double seconds = c.patterns * c.steps * 60.0 / (c.tempo * c.beat);
    const std::vector<double> s = SoundGenerator::RenderMusic(book.music[0]);
    // Rounding is expected once, for the whole loop. The 97 bpm case comes to about 272783.5
    // samples and so 272784, while rounding each of its 60 steps to 4546 would give 272760.
    EXPECT_EQ(static_cast<double>(s.size()), std::round(seconds * 22050.0));
}

INSTANTIATE_TEST_SUITE_P(, MusicLoopLength,
                         testing::Values(LoopCase{120, 16, 4, 2}, LoopCase{128, 16, 4, 8}, LoopCase{97, 12, 3, 5},
                                         LoopCase{140, 32, 4, 1}),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                             // A test name cannot hold a decimal point, hence the cast to int.
                             // `beat` is not in the name, so two cases differing only there would
                             // clash.
                             const LoopCase& c = info.param;
                             return "Tempo" + std::to_string(static_cast<int>(c.tempo)) + "Steps" +
                                    std::to_string(c.steps) + "Patterns" + std::to_string(c.patterns);
                         });

TEST(MusicLoop, NoteHeldOverTheEndCarriesOnAtTheStart)
{
    // Only the last step sounds, after three rests. Its release of 0.4 seconds is 8820 samples,
    // far longer than a step of about 2756, so sound at the start of the buffer must be the tail
    // wrapped round.
    const char* text = "music m\ntempo 120\nsteps 4\nvoice pad sine\nadsr 0.01 0 1 0.4\n"
                       "pattern A\npad . . . A4\nsong A\nend\n";
    const RecipeBook book = RecipeParser::Parse(text);
    // Calls the sequencer directly, so the limits below apply to samples that
    // SoundGenerator::Level has not scaled.
    const std::vector<double> s = MusicSequencer::Render(book.music[0]);
    ASSERT_EQ(s.size(), 11025u); // 4 sixteenths at 120 bpm: one beat
    // The last step's note rings out through the loop point into the first steps.
    EXPECT_GT(Rms(s, 0, 2000), 0.05);
    EXPECT_LT(std::abs(s.front() - s.back()), 0.1);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Guards the game's own recipes: a change that makes a clip clip, start late, end with a click or lets a loop
// drift from its intended length should fail here rather than be heard in the game.
TEST(GameRecipes, EveryClipIsLevelledAndClean)
{
    const std::string text = ReadFile(SFXGEN_GAME_RECIPES);
    ASSERT_FALSE(text.empty());
    const RecipeBook book = RecipeParser::Parse(text);
    // Exact counts: adding or removing a recipe in the game's file means changing these numbers
    // too.
    EXPECT_EQ(book.effects.size(), 23u);
    EXPECT_EQ(book.music.size(), 5u);

    for (const EffectRecipe& effect : book.effects) {
        SCOPED_TRACE(effect.name);
        const std::vector<double> s = SoundGenerator::RenderEffect(effect);
        // 441 samples are 20 ms, enough for both slices below. A failed ASSERT ends the whole
        // test, so the recipes after it go unchecked.
        ASSERT_GT(s.size(), 441u);
        const double peak = Db(Synth::Peak(s));
        EXPECT_LE(peak, effect.peakDb + 0.01);
        // The first 110 samples, about 5 ms, must come within 30 dB of the clip's own peak.
        EXPECT_GT(Db(Synth::Peak(std::vector<double>(s.begin(), s.begin() + 110))), peak - 30.0);
        // The last 22 samples, about 1 ms, are held against full scale, not against the clip's
        // peak.
        EXPECT_LT(Db(Synth::Peak(std::vector<double>(s.end() - 22, s.end()))), -50.0);
    }
    for (const MusicRecipe& music : book.music) {
        SCOPED_TRACE(music.name);
        const std::vector<double> s = SoundGenerator::RenderMusic(music);
        const double seconds = static_cast<double>(s.size()) / kSampleRate;
        EXPECT_GE(seconds, 16.0);
        EXPECT_LE(seconds, 24.0);
        EXPECT_LE(Db(Synth::Peak(s)), music.peakDb + 0.01);
        // Fails a loop that is mostly silence with a few spikes, whose average lies far under its
        // peak.
        EXPECT_GT(Db(Rms(s, 0, s.size())), Db(Synth::Peak(s)) - 24.0);
        EXPECT_LT(std::abs(s.front()), 0.02);
        EXPECT_LT(std::abs(s.back()), 0.02);
        // Across the loop point the wave must step no further than it does between neighbouring samples.
        double biggestStep = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_LE(std::abs(s.front() - s.back()), biggestStep);
    }
}

// The game's mix: every effect as loud as every other, as a player hears them, and the music a set amount below.
TEST(GameRecipes, EffectsShareOneLoudness)
{
    const RecipeBook book = RecipeParser::Parse(ReadFile(SFXGEN_GAME_RECIPES));
    // Both start values lie well outside the expected range around -22, so the first effect
    // replaces them.
    double quietest = 0.0;
    double loudest = -120.0;
    for (const EffectRecipe& effect : book.effects) {
        const double loudness = Loudness::ShortTermMax(SoundGenerator::RenderEffect(effect), kSampleRate);
        SCOPED_TRACE(effect.name);
        EXPECT_NEAR(loudness, SoundGenerator::kEffectLoudness, 2.0);
        quietest = std::min(quietest, loudness);
        loudest = std::max(loudest, loudness);
    }
    // The check in the loop allows -24 to -20, so effects at -23.5 and -20.5 would both pass there
    // and fail here, being 3 apart.
    EXPECT_LE(loudest - quietest, 2.0) << "from the quietest effect to the loudest";
    for (const MusicRecipe& music : book.music) {
        SCOPED_TRACE(music.name);
        const double loudness = Loudness::ShortTermMax(SoundGenerator::RenderMusic(music), kSampleRate);
        // The target is -22 - 9 = -31, so music may measure from -32 to -30.
        EXPECT_NEAR(loudness, SoundGenerator::kMusicLoudness, 1.0);
    }
}

// The worst moment of the mix: the two effects with the highest samples and the loudest music, lined up so that
// their highest samples land on the same instant with the same sign, as the mixer would add them.
TEST(GameRecipes, TwoEffectsAndTheMusicAtTheirPeaksDoNotClip)
{
    const RecipeBook book = RecipeParser::Parse(ReadFile(SFXGEN_GAME_RECIPES));
    std::vector<std::vector<double>> effects;
    for (const EffectRecipe& effect : book.effects) {
        effects.push_back(SoundGenerator::RenderEffect(effect));
    }
    std::vector<std::vector<double>> music;
    for (const MusicRecipe& m : book.music) {
        music.push_back(SoundGenerator::RenderMusic(m));
    }
    // Puts the highest peak first, so the clips to mix are effects[0], effects[1] and music[0].
    auto byPeak = [](const std::vector<double>& a, const std::vector<double>& b) {
        return Synth::Peak(a) > Synth::Peak(b);
    };
    std::sort(effects.begin(), effects.end(), byPeak);
    std::sort(music.begin(), music.end(), byPeak);
    ASSERT_GE(effects.size(), 2u);
    ASSERT_FALSE(music.empty());

    std::vector<double> mix(music[0].size(), 0.0);
    auto peakAt = [](const std::vector<double>& s) {
        return static_cast<std::size_t>(std::max_element(s.begin(), s.end(), [](double a, double b) {
                                            return std::abs(a) < std::abs(b);
                                        }) - s.begin());
    };
    const std::size_t at = peakAt(music[0]);
    // Turning a negative peak positive, here and for the effects below, makes the three peaks add
    // up instead of cancelling.
    const double musicSign = music[0][at] < 0.0 ? -1.0 : 1.0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix[i] = musicSign * music[0][i];
    }
    for (int e = 0; e < 2; ++e) {
        const std::vector<double>& s = effects[static_cast<std::size_t>(e)];
        const std::size_t own = peakAt(s);
        const double sign = s[own] < 0.0 ? -1.0 : 1.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Sample `own` lands on `at`, and the rest wraps round the music loop. With at 5, own
            // 20 and a mix of 100, i = 0 goes to 85 and i = 20 to 105 % 100 = 5. Adding mix.size()
            // first keeps the unsigned subtraction from going below zero as long as `own` is no
            // more than at + mix.size().
            const std::size_t j = (at + mix.size() - own + i) % mix.size();
            mix[j] += sign * s[i];
        }
    }
    const double highest = Synth::Peak(mix);
    EXPECT_LT(highest, 1.0) << "the mix reaches " << Db(highest) << " dBFS";
    // -3 dB is about 0.708. Without this lower bound, peaks that missed each other would let the
    // check above pass without testing the worst case.
    EXPECT_GT(highest, Synth::DbToGain(-3.0)) << "the worst case is lined up";
}

} // namespace
} // namespace sfxgen
