#include "sound_generator.h"

#include "music_sequencer.h"
#include "synth.h"

#include <cmath>

namespace sfxgen {

std::vector<double> SoundGenerator::RenderEffect(const EffectRecipe& effect)
{
    std::vector<double> buffer;
    for (const Layer& layer : effect.layers) {
        Synth::RenderLayer(layer, Synth::Placement{}, buffer, false);
    }
    if (effect.echo.gain > 0.0) {
        Synth::ApplyEcho(buffer, std::llround(effect.echo.delay * kSampleRate), effect.echo.gain);
    }
    Synth::TrimTail(buffer, kTailFloorDb, kTailFadeSeconds);
    Synth::Normalise(buffer, effect.peakDb);
    return buffer;
}

std::vector<double> SoundGenerator::RenderMusic(const MusicRecipe& music)
{
    return MusicSequencer::Render(music);
}

} // namespace sfxgen
