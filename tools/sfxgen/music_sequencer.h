#pragma once

#include "recipe.h"

#include <cstdint>
#include <vector>

namespace sfxgen {

// Plays a song's patterns into one seamless loop: the buffer is exactly as long as the song, and notes or echoes
// still sounding at the end are folded back into the start, so the loop point cannot be heard.
class MusicSequencer {
public:
    static std::int64_t LoopSamples(const MusicRecipe& music);
    static std::vector<double> Render(const MusicRecipe& music);

    // The loop split into one unlevelled buffer per voice (in recipe order), then one for the drums; handy for
    // balancing a mix, since Render's levelling hides how loud each part is on its own.
    static std::vector<std::vector<double>> RenderStems(const MusicRecipe& music);

    static double MidiToHz(int midiNote);

private:
    static std::int64_t StepStart(const MusicRecipe& music, int step);
    static void RenderVoice(const MusicRecipe& music, std::size_t voiceIndex, std::vector<double>& out);
    static void RenderDrums(const MusicRecipe& music, std::vector<double>& out);
};

} // namespace sfxgen
