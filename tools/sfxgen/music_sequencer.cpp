/*
 * Turns a parsed music recipe into the samples of one pass of its loop. Render asks RenderStems
 * for one buffer per voice plus one for the drums, adds them up and sets the level once, on the
 * sum. Buffer sizes, note starts and drum hits all come from StepStart, so the parts share one
 * time grid. Nothing is kept between calls.
 */
#include "music_sequencer.h"

#include "synth.h"

#include <cmath>

namespace sfxgen {

double MusicSequencer::MidiToHz(int midiNote)
{
    // Note 69 is 440 Hz and 12 notes double it: 81 gives 880 Hz and 60 about 261.6 Hz.
    return 440.0 * std::exp2((midiNote - 69) / 12.0);
}

std::int64_t MusicSequencer::LoopSamples(const MusicRecipe& music)
{
    return StepStart(music, music.TotalSteps());
}

// Rounded from the exact position every time, so timing errors never pile up over a long song.
std::int64_t MusicSequencer::StepStart(const MusicRecipe& music, int step)
{
    // At 120 BPM with 4 steps to a beat, a step is 2756.25 samples. Steps 1, 2 and 4 start at
    // 2756, 5513 and 11025, where adding up rounded steps would reach only 11024.
    return std::llround(step * music.StepSeconds() * kSampleRate);
}

void MusicSequencer::RenderVoice(const MusicRecipe& music, std::size_t voiceIndex, std::vector<double>& out)
{
    const Voice& voice = music.voices[voiceIndex];
    // Flatten the song into one row of cells so that holds can run across pattern boundaries.
    std::vector<const NoteCell*> cells;
    // Stands in for each step of an empty track. The cells hold its address, so it must outlive
    // them.
    const NoteCell rest;
    for (int patternIndex : music.order) {
        const auto& track = music.patterns[static_cast<std::size_t>(patternIndex)].voiceTracks[voiceIndex];
        for (int s = 0; s < music.stepsPerPattern; ++s) {
            cells.push_back(track.empty() ? &rest : &track[static_cast<std::size_t>(s)]);
        }
    }
    // A buffer of its own keeps the echo to this voice, whatever the output already holds.
    std::vector<double> buffer(out.size(), 0.0);
    std::uint32_t noteCounter = 0;
    for (std::size_t s = 0; s < cells.size(); ++s) {
        if (cells[s]->kind != NoteCell::Kind::Notes) {
            continue;
        }
        // A note followed by two holds and a rest gives held = 3, a gate of 0.375 s at 0.125 s a
        // step. The outer loop later skips the hold cells, as they start nothing.
        std::size_t held = 1;
        while (s + held < cells.size() && cells[s + held]->kind == NoteCell::Kind::Hold) {
            ++held;
        }
        const double gate = static_cast<double>(held) * music.StepSeconds();
        for (int note : cells[s]->midiNotes) {
            Synth::Placement placement;
            placement.startSample = StepStart(music, static_cast<int>(s));
            placement.gateSeconds = gate;
            placement.freqHz = MidiToHz(note);
            placement.seedOffset = noteCounter++;
            Synth::RenderLayer(voice.tone, placement, buffer, true);
        }
    }
    if (voice.echo.gain > 0.0) {
        const auto delay = std::llround(voice.echo.delay * music.StepSeconds() * kSampleRate);
        Synth::ApplyLoopedEcho(buffer, delay, voice.echo.gain);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] += buffer[i];
    }
}

void MusicSequencer::RenderDrums(const MusicRecipe& music, std::vector<double>& out)
{
    std::uint32_t hitCounter = 0;
    int step = 0;
    for (int patternIndex : music.order) {
        const auto& track = music.patterns[static_cast<std::size_t>(patternIndex)].drumTrack;
        for (int s = 0; s < music.stepsPerPattern; ++s, ++step) {
            // The loop header still advances the song-wide step, so a pattern without drums keeps
            // its time.
            if (track.empty()) {
                continue;
            }
            for (char symbol : track[static_cast<std::size_t>(s)]) {
                for (const DrumHit& hit : music.kit.hits) {
                    if (hit.symbol != symbol) {
                        continue;
                    }
                    for (const Layer& layer : hit.layers) {
                        Synth::Placement placement;
                        placement.startSample = StepStart(music, step);
                        placement.seedOffset = hitCounter;
                        Synth::RenderLayer(layer, placement, out, true);
                    }
                    // Counted per hit and not per layer, so the layers of one hit share a seed
                    // offset.
                    ++hitCounter;
                }
            }
        }
    }
}

std::vector<std::vector<double>> MusicSequencer::RenderStems(const MusicRecipe& music)
{
    const auto size = static_cast<std::size_t>(LoopSamples(music));
    std::vector<std::vector<double>> stems;
    for (std::size_t v = 0; v < music.voices.size(); ++v) {
        stems.emplace_back(size, 0.0);
        RenderVoice(music, v, stems.back());
    }
    // Added even without a kit, so the last stem is the drums for any recipe.
    stems.emplace_back(size, 0.0);
    if (music.hasKit) {
        RenderDrums(music, stems.back());
    }
    return stems;
}

std::vector<double> MusicSequencer::Render(const MusicRecipe& music)
{
    std::vector<double> out(static_cast<std::size_t>(LoopSamples(music)), 0.0);
    for (const std::vector<double>& stem : RenderStems(music)) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] += stem[i];
        }
    }
    Synth::Normalise(out, music.peakDb);
    return out;
}

} // namespace sfxgen
