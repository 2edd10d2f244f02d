// sfxgen: builds every sound effect and music loop of the game from the text recipes, so the repository holds
// no recorded audio. Usage: sfxgen RECIPES_FILE OUT_DIR

#include "recipe_error.h"
#include "recipe_parser.h"
#include "sound_generator.h"
#include "synth.h"
#include "wav_writer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

// Parses the whole recipes file before touching the disk, so a mistake in any recipe stops the run
// with no folder or sound written. Exit code 2 means wrong arguments, 1 a failure and 0 success.
int main(int argc, char** argv)
{
    using namespace sfxgen;
    if (argc != 3) {
        std::cerr << "usage: sfxgen RECIPES_FILE OUT_DIR\n";
        return 2;
    }
    const std::string recipesPath = argv[1];
    const std::filesystem::path outDir = argv[2];

    // Binary mode hands the parser the bytes as stored; the carriage return of a Windows line
    // ending counts as whitespace when the parser splits words.
    std::ifstream file(recipesPath, std::ios::binary);
    if (!file) {
        std::cerr << recipesPath << ": cannot open the recipes file\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();

    RecipeBook book;
    try {
        book = RecipeParser::Parse(text.str());
    } catch (const RecipeError& error) {
        std::cerr << recipesPath << ":" << error.Line() << ": " << error.what() << "\n";
        return 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::cerr << outDir.string() << ": cannot create the output folder: " << ec.message() << "\n";
        return 1;
    }

    // Follows file order. The index counts within the list that isMusic selects, so the two must
    // be read together.
    for (const RecipeBook::Output& output : book.outputs) {
        const bool isMusic = output.isMusic;
        const std::string& name = isMusic ? book.music[output.index].name : book.effects[output.index].name;
        const std::vector<double> samples = isMusic ? SoundGenerator::RenderMusic(book.music[output.index])
                                                    : SoundGenerator::RenderEffect(book.effects[output.index]);
        const std::filesystem::path path = outDir / (name + ".wav");
        // The first failed write ends the run, and files written before it stay in the folder.
        if (!WavWriter::Write(path.string(), WavWriter::ToPcm16(samples), kSampleRate)) {
            std::cerr << path.string() << ": cannot write\n";
            return 1;
        }
        // The logarithm of zero is minus infinity, so silence prints -999; a peak of 0.5 prints
        // -6.0.
        const double peak = Synth::Peak(samples);
        std::printf("%-22s %s %7.3f s  peak %6.1f dBFS\n", (name + ".wav").c_str(), isMusic ? "music" : "sound",
                    static_cast<double>(samples.size()) / kSampleRate, peak > 0.0 ? 20.0 * std::log10(peak) : -999.0);
    }
    return 0;
}
