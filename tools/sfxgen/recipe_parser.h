#pragma once

#include "recipe.h"

#include <string>
#include <vector>

namespace sfxgen {

// Reads the line-based recipe format described at the top of assets/sounds/recipes.txt. Any mistake throws a
// RecipeError carrying the line number, so the build log points straight at the offending recipe line.
class RecipeParser {
public:
    static RecipeBook Parse(const std::string& text);

private:
    using Words = std::vector<std::string>;
    enum class Block { None, Sound, Kit, Music };
    enum class Section { Header, Voice, Pattern };

    RecipeParser() = default;

    void ParseLine(const Words& words);
    void TopLevel(const Words& words);
    void InSound(const Words& words);
    void InKit(const Words& words);
    void InMusic(const Words& words);
    void TrackLine(const Words& words);

    // Applies a layer keyword; returns false if the keyword is not one.
    bool LayerProperty(Layer& layer, const Words& words, bool forVoice);
    Layer NewLayer(const Words& words, const std::string& owner, std::size_t index);
    void CheckLayer(const Layer& layer, int line) const;
    void FinishPattern();
    void FinishBlock();
    void FinishFile();

    [[noreturn]] void Fail(const std::string& message) const;
    void ExpectCount(const Words& words, std::size_t minValues, std::size_t maxValues, const char* usage) const;
    double Number(const std::string& word, double min, double max, const char* what) const;
    int Integer(const std::string& word, int min, int max, const char* what) const;
    std::string Name(const std::string& word) const;
    int Note(const std::string& word) const;

    RecipeBook m_book;
    int m_line = 0;
    Block m_block = Block::None;
    int m_blockLine = 0;
    std::string m_blockWord;

    EffectRecipe m_effect;
    DrumKit m_kit;
    MusicRecipe m_music;
    Layer* m_layer = nullptr;
    int m_layerLine = 0;

    Section m_section = Section::Header;
    bool m_sawPattern = false;
    std::vector<int> m_trackLines;
    int m_drumLine = 0;
};

} // namespace sfxgen
