/*
 * Renders layers into a buffer of doubles and then shapes that buffer as a whole. RenderLayer
 * turns a placement into one Instance per repeat, and RenderInstance adds each instance to
 * whatever the buffer already holds. Oscillator, noise and filter state lives inside one instance,
 * so overlapping repeats and notes don't disturb each other. The echo, level and trim passes work
 * in place on the mixed result and keep nothing between calls.
 */
#include "synth.h"

#include "adsr_envelope.h"
#include "noise_generator.h"
#include "oscillator.h"
#include "state_variable_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfxgen {

namespace {

// Moves from one end to the other and then holds there; without a time of its own the sweep spans
// the whole note. Two positive ends are joined by equal ratios, so pitch glides evenly: 200 to 800
// passes 400 halfway, not 500. A zero or negative end has no usable ratio and falls back to a
// straight line.
double SweepAt(const Sweep& sweep, double t, double wholeNote)
{
    if (sweep.from == sweep.to) {
        return sweep.from;
    }
    const double span = sweep.time > 0.0 ? sweep.time : wholeNote;
    const double x = span > 0.0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
    if (sweep.from > 0.0 && sweep.to > 0.0) {
        return sweep.from * std::pow(sweep.to / sweep.from, x);
    }
    return sweep.from + (sweep.to - sweep.from) * x;
}

// The placement's gate wins, then the layer's length, then attack plus decay. Zero counts as a
// given length; only negative values fall through.
double GateOf(const Layer& layer, double gateSeconds)
{
    if (gateSeconds >= 0.0) {
        return gateSeconds;
    }
    if (layer.length >= 0.0) {
        return layer.length;
    }
    return layer.envelope.attack + layer.envelope.decay;
}

struct Instance {
    std::int64_t startSample;
    double gate;
    double freqHz;
    double pitchRatio;
    double gain;
    std::uint32_t seed;
};

void RenderInstance(const Layer& layer, const Instance& in, std::vector<double>& out, bool wrap)
{
    const double sr = kSampleRate;
    const AdsrEnvelope envelope(layer.envelope, in.gate);
    const double whole = envelope.EndTime();
    const auto count = static_cast<std::int64_t>(std::ceil(whole * sr));
    if (count <= 0) {
        return;
    }
    // Only an unwrapped buffer grows. A looped one must already have its final size, because that
    // size is the loop length, and an empty one receives nothing.
    if (!wrap && static_cast<std::int64_t>(out.size()) < in.startSample + count) {
        out.resize(static_cast<std::size_t>(in.startSample + count), 0.0);
    }
    const auto size = static_cast<std::int64_t>(out.size());
    if (size == 0) {
        return;
    }

    Oscillator oscillator(layer.wave, layer.duty);
    NoiseGenerator noise(in.seed);
    StateVariableFilter lowpass;
    StateVariableFilter highpass;
    const bool useLowpass = layer.lowpass.from > 0.0;
    const bool useHighpass = layer.highpass.from > 0.0;
    // Scales the tanh curve so that an input of 1.0 still comes out as 1.0: a drive of 2 gives
    // 0.964, multiplied by about 1.037.
    const double driveNorm = layer.drive > 0.0 ? 1.0 / std::tanh(layer.drive) : 1.0;
    const double twoPi = 2.0 * std::numbers::pi;
    double modPhase = 0.0;

    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sr;
        double freq = (in.freqHz > 0.0 ? in.freqHz : SweepAt(layer.freq, t, whole)) * in.pitchRatio;
        if (!layer.arpSemitones.empty()) {
            const auto last = static_cast<std::ptrdiff_t>(layer.arpSemitones.size()) - 1;
            // The arpeggio runs once and stays on its last entry: with three entries and a step of
            // 0.05 s, 0.12 s picks entry 2, and so does any later time.
            const auto step = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(t / layer.arpStep), last);
            freq *= std::exp2(layer.arpSemitones[static_cast<std::size_t>(step)] / 12.0);
        }
        if (layer.vibratoDepth > 0.0) {
            freq *= std::exp2(layer.vibratoDepth / 12.0 * std::sin(twoPi * layer.vibratoRate * t));
        }

        double sample = 0.0;
        if (layer.wave == Wave::Noise) {
            sample = noise.NextSmooth(layer.hasFreq || in.freqHz > 0.0 ? freq : 0.0, sr);
        } else {
            double offset = 0.0;
            if (layer.fmRatio > 0.0) {
                const double index = SweepAt({layer.fmIndex, layer.fmIndexEnd, 0.0}, t, whole);
                // The index is in radians, while modPhase counts cycles and is kept in [0, 1),
                // hence the division by two pi.
                offset = index / twoPi * std::sin(twoPi * modPhase);
                modPhase += freq * layer.fmRatio / sr;
                modPhase -= std::floor(modPhase);
            }
            sample = oscillator.Next(freq, offset, sr);
        }

        // The envelope comes before the drive, so the distortion eases off as the note fades.
        // Swapping them would keep the tone equally harsh throughout.
        sample *= envelope.LevelAt(t);
        if (layer.drive > 0.0) {
            sample = std::tanh(layer.drive * sample) * driveNorm;
        }
        if (useLowpass) {
            sample = lowpass.LowPass(sample, SweepAt(layer.lowpass, t, whole), layer.resonance, sr);
        }
        if (useHighpass) {
            sample = highpass.HighPass(sample, SweepAt(layer.highpass, t, whole), layer.resonance, sr);
        }
        if (layer.tremoloDepth > 0.0) {
            // The gain starts at 1 and dips to 1 minus the depth, so a depth of 0.4 swings between
            // 1.0 and 0.6 and never boosts.
            sample *= 1.0 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(twoPi * layer.tremoloRate * t));
        }

        std::int64_t index = in.startSample + i;
        if (wrap) {
            // The remainder keeps the sign of a negative index, so -3 in a loop of 100 stays -3
            // until the size is added, giving 97.
            index %= size;
            if (index < 0) {
                index += size;
            }
        } else if (index < 0 || index >= size) {
            // Samples placed before the start of an unwrapped buffer are dropped; the rest of the
            // instance still sounds.
            continue;
        }
        out[static_cast<std::size_t>(index)] += sample * in.gain;
    }
}

} // namespace

double Synth::DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double Synth::LayerDuration(const Layer& layer, double gateSeconds)
{
    const AdsrEnvelope envelope(layer.envelope, GateOf(layer, gateSeconds));
    // Counts from the layer's own start, which is not included: three repeats 0.1 s apart with an
    // envelope ending at 0.5 s give 0.7 s.
    return (layer.repeatCount - 1) * layer.repeatInterval + envelope.EndTime();
}

void Synth::RenderLayer(const Layer& layer, const Placement& placement, std::vector<double>& out, bool wrap)
{
    const double gate = GateOf(layer, placement.gateSeconds);
    const double baseGain = DbToGain(layer.gainDb);
    for (int r = 0; r < layer.repeatCount; ++r) {
        const double start = layer.start + r * layer.repeatInterval;
        Instance instance{};
        instance.startSample = placement.startSample + static_cast<std::int64_t>(std::llround(start * kSampleRate));
        instance.gate = gate;
        instance.freqHz = placement.freqHz;
        // Pitch and gain steps build up from the unshifted first repeat: with 12 semitones per
        // repeat, the third plays at ratio 4.
        instance.pitchRatio = std::exp2(r * layer.repeatSemitones / 12.0);
        instance.gain = baseGain * DbToGain(r * layer.repeatGainDb);
        // Depends only on the layer, the placement and the repeat number, so rendering again
        // yields the same seeds while repeats get different ones.
        instance.seed = layer.seed + placement.seedOffset * 7919u + static_cast<std::uint32_t>(r) * 104729u;
        RenderInstance(layer, instance, out, wrap);
    }
}

void Synth::ApplyEcho(std::vector<double>& buffer, std::int64_t delaySamples, double gain)
{
    if (gain <= 0.0 || delaySamples <= 0 || buffer.empty()) {
        return;
    }
    // Ring out until the repeats are 60 dB down.
    const int repeats = static_cast<int>(std::ceil(std::log(0.001) / std::log(gain)));
    // A gain of 0.5 needs 10 repeats, since 0.5 to the tenth is just under 0.001.
    const std::size_t dry = buffer.size();
    buffer.resize(dry + static_cast<std::size_t>(repeats * delaySamples), 0.0);
    const auto delay = static_cast<std::size_t>(delaySamples);
    // Must run forwards: the earlier sample already contains its own echoes, which is what makes
    // the single addition a feedback echo.
    for (std::size_t i = delay; i < buffer.size(); ++i) {
        buffer[i] += gain * buffer[i - delay];
    }
}

void Synth::ApplyLoopedEcho(std::vector<double>& buffer, std::int64_t delaySamples, double gain)
{
    if (gain <= 0.0 || delaySamples <= 0 || buffer.empty()) {
        return;
    }
    const auto size = static_cast<std::int64_t>(buffer.size());
    const std::vector<double> dry = buffer;
    std::vector<double> wet(buffer.size(), 0.0);
    // Each lap feeds the next through the loop point; after enough laps the leftovers from "before the first lap"
    // have died below hearing and what remains is exactly what an endlessly looping track sounds like.
    const double lapsNeeded = std::log(1e-6) / std::log(gain) * static_cast<double>(delaySamples) / static_cast<double>(size);
    // With a gain of 0.5 and a delay of a quarter of the loop, lapsNeeded is about 4.98, giving 6
    // laps.
    const int laps = 1 + static_cast<int>(std::ceil(lapsNeeded));
    for (int lap = 0; lap < laps; ++lap) {
        for (std::int64_t i = 0; i < size; ++i) {
            // With a loop of 100 and a delay of 30, position 10 reads position 80, which still
            // holds the previous lap's value, or zero on the first lap.
            std::int64_t from = (i - delaySamples) % size;
            if (from < 0) {
                from += size;
            }
            wet[static_cast<std::size_t>(i)] =
                dry[static_cast<std::size_t>(i)] + gain * wet[static_cast<std::size_t>(from)];
        }
    }
    buffer = wet;
}

double Synth::Peak(const std::vector<double>& buffer)
{
    double peak = 0.0;
    for (double v : buffer) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

void Synth::Normalise(std::vector<double>& buffer, double peakDb)
{
    const double peak = Peak(buffer);
    // Silence has no peak to scale from, so it is left as it is.
    if (peak <= 0.0) {
        return;
    }
    const double scale = DbToGain(peakDb) / peak;
    for (double& v : buffer) {
        v *= scale;
    }
}

void Synth::TrimTail(std::vector<double>& buffer, double floorDb, double fadeSeconds)
{
    const double floor = Peak(buffer) * DbToGain(floorDb);
    std::size_t end = buffer.size();
    // In a silent buffer the floor is zero and every sample matches it, so only the quarter-fade
    // of room below remains.
    while (end > 0 && std::abs(buffer[end - 1]) <= floor) {
        --end;
    }
    const auto fade = static_cast<std::size_t>(fadeSeconds * kSampleRate);
    end = std::min(buffer.size(), end + fade / 4); // a little room so the fade is not all spent on audible sound
    buffer.resize(end);
    // A buffer shorter than the fade is faded over its whole length.
    const std::size_t fadeLength = std::min(fade, end);
    for (std::size_t i = 0; i < fadeLength; ++i) {
        const double x = static_cast<double>(i + 1) / static_cast<double>(fadeLength);
        buffer[end - 1 - i] *= x * x; // last sample gets (1/n)^2, essentially silence
    }
}

} // namespace sfxgen
