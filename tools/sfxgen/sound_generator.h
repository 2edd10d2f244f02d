#pragma once

#include "recipe.h"

#include <vector>

namespace sfxgen {

// Renders finished recipes to levelled sample buffers, ready for the WAV writer.
class SoundGenerator {
public:
    static std::vector<double> RenderEffect(const EffectRecipe& effect);
    static std::vector<double> RenderMusic(const MusicRecipe& music);

    // Effects end once they have faded this far below their peak, then get a short fade so the cut is silent.
    static constexpr double kTailFloorDb = -60.0;
    static constexpr double kTailFadeSeconds = 0.01;
};

} // namespace sfxgen
