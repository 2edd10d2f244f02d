#pragma once

// Plain data that the recipe parser fills in and the synthesiser reads. Everything here is already validated,
// so rendering never has to report errors.

#include <cstdint>
#include <string>
#include <vector>

namespace sfxgen {

constexpr int kSampleRate = 22050;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A value that glides exponentially from `from` to `to` over `time` seconds and then holds. A time of zero or less
// means "over the whole note", which is only known once the note is placed.
struct Sweep {
    double from = 0.0;
    double to = 0.0;
    double time = 0.0;
};

struct Envelope {
    double attack = 0.002;
    double decay = 0.1;
    double sustain = 0.0;
    double release = 0.05;
};

struct Layer {
    Wave wave = Wave::Sine;
    double start = 0.0;
    double length = -1.0; // gate time; negative means attack + decay, a plain percussive hit
    Sweep freq{440.0, 440.0, 0.0};
    bool hasFreq = false;
    Envelope envelope;
    std::vector<double> arpSemitones;
    double arpStep = 0.0;
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0; // semitones
    double tremoloRate = 0.0;
    double tremoloDepth = 0.0;
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmIndexEnd = 0.0;
    double duty = 0.5;
    double drive = 0.0;
    Sweep lowpass;  // from == 0 means off
    Sweep highpass; // from == 0 means off
    double resonance = 0.707;
    double gainDb = 0.0;
    int repeatCount = 1;
    double repeatInterval = 0.0;
    double repeatGainDb = 0.0;
    double repeatSemitones = 0.0;
    std::uint32_t seed = 1;
};

struct Echo {
    double delay = 0.0; // seconds for sounds, steps for music voices
    double gain = 0.0;  // 0 means no echo
};

struct EffectRecipe {
    std::string name;
    int line = 0;
    double peakDb = -8.5; // the ceiling: two effects and the music together stay under full scale
    Echo echo;
    std::vector<Layer> layers;
};

struct DrumHit {
    char symbol = '?';
    std::vector<Layer> layers;
};

struct DrumKit {
    std::string name;
    std::vector<DrumHit> hits;
};

struct Voice {
    std::string name;
    Layer tone; // shapes every note; pitch, start and length come from the pattern
    Echo echo;
};

// One step of one voice track.
struct NoteCell {
    enum class Kind { Rest, Hold, Notes };
    Kind kind = Kind::Rest;
    std::vector<int> midiNotes;
};

struct Pattern {
    std::string name;
    std::vector<std::vector<NoteCell>> voiceTracks; // indexed like MusicRecipe::voices; empty track = silent
    std::vector<std::string> drumTrack;             // per step: the hit symbols struck; empty = silent
};

struct MusicRecipe {
    std::string name;
    int line = 0;
    double tempo = 0.0;
    int stepsPerPattern = 16;
    int stepsPerBeat = 4;
    double peakDb = -17.0;
    DrumKit kit;
    bool hasKit = false;
    std::vector<Voice> voices;
    std::vector<Pattern> patterns;
    std::vector<int> order; // indices into patterns

    double StepSeconds() const { return 60.0 / (tempo * stepsPerBeat); }
    int TotalSteps() const { return static_cast<int>(order.size()) * stepsPerPattern; }
};

// Sounds and music tracks in the order they appear in the file; `outputs` says which list each output comes from.
struct RecipeBook {
    struct Output {
        bool isMusic = false;
        std::size_t index = 0;
    };
    std::vector<EffectRecipe> effects;
    std::vector<MusicRecipe> music;
    std::vector<DrumKit> kits;
    std::vector<Output> outputs;
};

} // namespace sfxgen
