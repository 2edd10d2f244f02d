/*
 * Turns recipes into sample buffers at their final volume. An effect's layers are mixed into one
 * buffer, then echoed, trimmed and levelled. Music arrives mixed from the sequencer and is only
 * levelled.
 */
#include "sound_generator.h"

#include "loudness.h"
#include "music_sequencer.h"
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace sfxgen {

void SoundGenerator::Level(std::vector<double>& buffer, double loudness, double ceilingDb)
{
    const double measured = Loudness::ShortTermMax(buffer, kSampleRate);
    const double peak = Synth::Peak(buffer);
    // Silence has no peak to scale and would divide by zero below.
    if (peak <= 0.0) {
        return;
    }
    const double toLoudness = Synth::DbToGain(loudness - measured);
    const double toCeiling = Synth::DbToGain(ceilingDb) / peak;
    // If the loudness asks for -12 dB but the ceiling allows only -14, the ceiling wins.
    const double gain = std::min(toLoudness, toCeiling);
    for (double& v : buffer) {
        v *= gain;
    }
}

std::vector<double> SoundGenerator::RenderEffect(const EffectRecipe& effect)
{
    std::vector<double> buffer;
    for (const Layer& layer : effect.layers) {
        Synth::RenderLayer(layer, Synth::Placement{}, buffer, false);
    }
    if (effect.echo.gain > 0.0) {
        Synth::ApplyEcho(buffer, std::llround(effect.echo.delay * kSampleRate), effect.echo.gain);
    }
    // Runs after the echo, so the cut falls behind the repeats.
    Synth::TrimTail(buffer, kTailFloorDb, kTailFadeSeconds);
    Level(buffer, kEffectLoudness, effect.peakDb);
    return buffer;
}

std::vector<double> SoundGenerator::RenderMusic(const MusicRecipe& music)
{
    std::vector<double> buffer = MusicSequencer::Render(music);
    Level(buffer, kMusicLoudness, music.peakDb);
    return buffer;
}

} // namespace sfxgen
