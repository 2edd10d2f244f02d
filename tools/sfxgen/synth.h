#pragma once

#include "recipe.h"

#include <cstdint>
#include <vector>

namespace sfxgen {

// Turns layers into samples. Buffers hold floating-point samples around full scale 1.0; levelling and
// conversion to 16-bit happen later.
class Synth {
public:
    // Where and how one copy of a layer is placed. Music uses this to play a voice's tone at each note.
    struct Placement {
        std::int64_t startSample = 0;
        double gateSeconds = -1.0; // negative: use the layer's own length
        double freqHz = 0.0;       // zero: use the layer's own pitch
        std::uint32_t seedOffset = 0;
    };

    // Mixes the layer (all of its repeats) into `out`. With `wrap` the buffer is a loop and whatever runs past the
    // end comes back in at the start; otherwise the buffer grows as needed.
    static void RenderLayer(const Layer& layer, const Placement& placement, std::vector<double>& out, bool wrap);

    // The time after a layer's start at which its last repeat has died away.
    static double LayerDuration(const Layer& layer, double gateSeconds = -1.0);

    // Feedback echo: each repeat `delaySamples` later and `gain` times the one before, ringing out past the end.
    static void ApplyEcho(std::vector<double>& buffer, std::int64_t delaySamples, double gain);

    // The same on a loop, settled so that the tail of the last bar echoes into the first as it will when looping.
    static void ApplyLoopedEcho(std::vector<double>& buffer, std::int64_t delaySamples, double gain);

    static double Peak(const std::vector<double>& buffer);

    // Scales so that the loudest sample sits at `peakDb` below full scale.
    static void Normalise(std::vector<double>& buffer, double peakDb);

    // Cuts the inaudible tail (below `floorDb` under the peak) and fades the last `fadeSeconds` to silence.
    static void TrimTail(std::vector<double>& buffer, double floorDb, double fadeSeconds);

    static double DbToGain(double db);
};

} // namespace sfxgen
