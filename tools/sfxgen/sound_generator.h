#pragma once

#include "recipe.h"

#include <vector>

namespace sfxgen {

// Renders finished recipes to levelled sample buffers, ready for the WAV writer.
//
// The levels are those of the game's mix: every effect at one loudness, so that the most frequent reward is as
// present as the rarest crash; the music a set amount below them, so it never covers an effect; and every
// sample low enough that two effects and the music at their loudest moments together stay under full scale.
// A recipe's `peak` is the ceiling: an effect whose loudness would push a sample above it is held at the ceiling
// instead and comes out quieter, which the recipe tests catch.
class SoundGenerator {
public:
    static std::vector<double> RenderEffect(const EffectRecipe& effect);
    static std::vector<double> RenderMusic(const MusicRecipe& music);

    // Scales to `loudness` (short-term maximum, LU), or less where that would put a sample above `ceilingDb`.
    static void Level(std::vector<double>& buffer, double loudness, double ceilingDb);

    static constexpr double kEffectLoudness = -22.0;
    static constexpr double kMusicBelowEffects = 9.0;
    static constexpr double kMusicLoudness = kEffectLoudness - kMusicBelowEffects;

    // Effects end once they have faded this far below their peak, then get a short fade so the cut is silent.
    static constexpr double kTailFloorDb = -60.0;
    static constexpr double kTailFadeSeconds = 0.01;
};

} // namespace sfxgen
