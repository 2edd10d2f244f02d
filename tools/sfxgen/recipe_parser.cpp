/*
 * Reads the recipe text line by line and builds the RecipeBook that the renderer works from. Each
 * line is split into words and handed to the handler of the block that is open, which fills a
 * half-built sound, kit or music; the closing 'end' runs the whole-block checks and copies the
 * result into the book. Property lines act on the layer that m_layer points at, so a layer or
 * voice line has to come first. Kits and patterns are looked up among those already read, so they
 * must be defined before use. The first mistake throws a RecipeError with its line and ends the
 * parse.
 */
#include "recipe_parser.h"

#include "recipe_error.h"
#include "synth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace sfxgen {

namespace {

// 11025 Hz, half the sample rate: the highest frequency that samples can represent, and so the
// upper limit for pitches and filter cutoffs.
constexpr double kNyquist = kSampleRate / 2.0;
// Limits a finished sound as a whole and also single times such as start, decay and glide.
constexpr double kMaxSoundSeconds = 30.0;
constexpr double kMaxMusicSeconds = 300.0;

// These words end an open pattern and cannot name a voice. A new music keyword has to be added
// here too, or it is rejected when it follows a pattern's tracks.
const char* const kMusicKeywords[] = {"tempo", "steps", "beat", "peak", "kit", "voice", "pattern", "song", "end",
                                      "drums", "layer", "echo"};

// Blank lines and lines holding only a comment give an empty list, which Parse skips.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        if (word.front() == '#') {
            break; // a comment; '#' inside a word is a sharp, as in F#3
        }
        words.push_back(word);
    }
    return words;
}

bool IsMusicKeyword(const std::string& word)
{
    return std::find(std::begin(kMusicKeywords), std::end(kMusicKeywords), word) != std::end(kMusicKeywords);
}

// Mixes the bytes in order with wrapping unsigned arithmetic, so a name gives the same value on
// every platform. std::hash makes no such promise, and the seeds built from this decide how the
// noise sounds.
std::uint32_t HashName(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// Leaves the wave untouched when the word is unknown, so callers must check the result.
bool ParseWave(const std::string& word, Wave& wave)
{
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"saw", Wave::Saw},
                                                          {"triangle", Wave::Triangle},
                                                          {"noise", Wave::Noise}};
    for (const auto& [name, value] : kWaves) {
        if (word == name) {
            wave = value;
            return true;
        }
    }
    return false;
}

} // namespace

// Works on a fresh parser, so nothing carries over from one call to the next. Either the whole
// text is accepted or an exception leaves and no partial book is returned.
RecipeBook RecipeParser::Parse(const std::string& text)
{
    RecipeParser parser;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before blank lines are dropped, so error messages match the line numbers of an
        // editor.
        ++parser.m_line;
        const Words words = SplitWords(line);
        if (!words.empty()) {
            parser.ParseLine(words);
        }
    }
    parser.FinishFile();
    // A member is not moved implicitly on return, so without the move the whole book would be
    // copied.
    return std::move(parser.m_book);
}

// Must not return: callers carry on without a check of their own, and the music block, for one,
// dereferences its search result straight after calling this for a missing kit.
void RecipeParser::Fail(const std::string& message) const
{
    throw RecipeError(m_line, message);
}

void RecipeParser::ExpectCount(const Words& words, std::size_t minValues, std::size_t maxValues,
                               const char* usage) const
{
    // The keyword itself is not counted, so an adsr line with its four values has five words. At
    // least one word must be present or the subtraction wraps around.
    const std::size_t values = words.size() - 1;
    if (values < minValues || values > maxValues) {
        Fail(std::string("expected: ") + usage);
    }
}

// Both limits are allowed values. The label and the original word go into the message, so the
// writer sees which value on the line was refused.
double RecipeParser::Number(const std::string& word, double min, double max, const char* what) const
{
    double value = 0.0;
    const char* first = word.data();
    const char* last = first + word.size();
    // std::from_chars does not accept a leading plus, which is natural to write for gains and
    // semitones, so it is stepped over.
    if (*first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // Checking the end pointer rejects trailing text such as '0.5s'. The finite test is needed
    // because from_chars also reads 'inf' and 'nan', and a nan would pass both range comparisons
    // below.
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        Fail(std::string(what) + " must be a number, got '" + word + "'");
    }
    if (value < min || value > max) {
        std::ostringstream message;
        message << what << " must be between " << min << " and " << max << ", got " << word;
        Fail(message.str());
    }
    return value;
}

int RecipeParser::Integer(const std::string& word, int min, int max, const char* what) const
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Parsing stops at the first character that is not a digit, so '16.5' ends early and is
    // refused instead of becoming 16.
    if (error != std::errc() || end != word.data() + word.size()) {
        Fail(std::string(what) + " must be a whole number, got '" + word + "'");
    }
    if (value < min || value > max) {
        Fail(std::string(what) + " must be between " + std::to_string(min) + " and " + std::to_string(max) +
             ", got " + word);
    }
    return value;
}

// Names of sounds and music become file names, so dots and path separators are kept out. The
// unsigned char parameter matters because isalnum is undefined for negative values.
std::string RecipeParser::Name(const std::string& word) const
{
    const bool valid = word.size() <= 64 && std::all_of(word.begin(), word.end(), [](unsigned char c) {
                           return std::isalnum(c) != 0 || c == '_' || c == '-';
                       });
    if (!valid) {
        Fail("name '" + word + "' may only use letters, digits, '_' and '-' (at most 64)");
    }
    return word;
}

// Turns a note name into a MIDI number, with C4 as 60 and A4 as 69, the numbering that
// MusicSequencer::MidiToHz expects.
int RecipeParser::Note(const std::string& word) const
{
    // Offsets from C, since the octave number changes at C: A and B are the top of an octave
    // although their letters come first.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (word.size() < 2 || word[0] < 'A' || word[0] > 'G') {
        Fail("'" + word + "' is not a note (like C4, F#3 or Bb2), '-' or '.'");
    }
    int semitone = kSemitones[word[0] - 'A'];
    std::size_t pos = 1;
    // The case tells a flat from a note: 'Bb2' is B, then flat, then octave 2. An accidental may
    // cross the octave, so Cb4 gives 59, the same as B3.
    if (word[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (word[pos] == 'b') {
        --semitone;
        ++pos;
    }
    // Exactly one digit must be left. The length is tested first, so a word that ends after its
    // accidental, like 'Bb', fails before its missing digit is looked at.
    if (pos + 1 != word.size() || word[pos] < '0' || word[pos] > '8') {
        Fail("'" + word + "' is not a note (like C4, F#3 or Bb2), '-' or '.'");
    }
    // F#3 gives 12 * (3 + 1) + 6 = 54 and Bb2 gives 12 * (2 + 1) + 10 = 46.
    return 12 * (word[pos] - '0' + 1) + semitone;
}

void RecipeParser::ParseLine(const Words& words)
{
    switch (m_block) {
    case Block::None:
        TopLevel(words);
        break;
    case Block::Sound:
        InSound(words);
        break;
    case Block::Kit:
        InKit(words);
        break;
    case Block::Music:
        InMusic(words);
        break;
    }
}

// Opens a block: checks its name, remembers where it began and resets the matching half-built
// object to its defaults, so no setting leaks in from an earlier block.
void RecipeParser::TopLevel(const Words& words)
{
    const std::string& keyword = words[0];
    if (keyword != "sound" && keyword != "kit" && keyword != "music") {
        Fail("expected 'sound', 'kit' or 'music' to start a block, got '" + keyword + "'");
    }
    ExpectCount(words, 1, 1, (keyword + " NAME").c_str());
    const std::string name = Name(words[1]);
    // Kits produce no file, so they have a name space of their own and a kit may share its name
    // with a sound.
    if (keyword == "kit") {
        for (const DrumKit& kit : m_book.kits) {
            if (kit.name == name) {
                Fail("there is already a kit called '" + name + "'");
            }
        }
    } else {
        // Sounds and music are checked together because both are written as NAME.wav into one
        // folder, where a shared name would overwrite the first file.
        const bool taken = std::any_of(m_book.effects.begin(), m_book.effects.end(),
                                       [&](const EffectRecipe& e) { return e.name == name; }) ||
                           std::any_of(m_book.music.begin(), m_book.music.end(),
                                       [&](const MusicRecipe& m) { return m.name == name; });
        if (taken) {
            Fail("there is already a sound or music called '" + name + "'");
        }
    }
    // Kept for FinishFile, which names this line and block if the closing 'end' does not come.
    m_blockLine = m_line;
    m_blockWord = keyword + " " + name;
    m_layer = nullptr;
    if (keyword == "sound") {
        m_block = Block::Sound;
        m_effect = EffectRecipe{};
        m_effect.name = name;
        m_effect.line = m_line;
    } else if (keyword == "kit") {
        m_block = Block::Kit;
        m_kit = DrumKit{};
        m_kit.name = name;
    } else {
        m_block = Block::Music;
        m_music = MusicRecipe{};
        m_music.name = name;
        m_music.line = m_line;
        m_section = Section::Header;
        m_sawPattern = false;
    }
}

// The owner and index only feed the seed. Callers pass the sound name, the kit name plus hit
// symbol, or the music name plus voice name, with the layer's position inside it.
Layer RecipeParser::NewLayer(const Words& words, const std::string& owner, std::size_t index)
{
    ExpectCount(words, 1, 1, "layer sine|square|saw|triangle|noise");
    Layer layer;
    if (!ParseWave(words[1], layer.wave)) {
        Fail("unknown wave '" + words[1] + "' (sine, square, saw, triangle or noise)");
    }
    // Depends only on the name and position, so editing one sound leaves the noise of the others
    // alone, while renaming a sound or reordering its layers changes its own. The first layer gets
    // the plain hash; the multiplier is odd, so different positions give different seeds.
    layer.seed = HashName(owner) + static_cast<std::uint32_t>(index) * 2654435761u;
    // Remembered because a missing 'freq' only shows once the layer is over, several lines further
    // down.
    m_layerLine = m_line;
    return layer;
}

// Can only run when a layer is complete, since 'freq' may be any of its lines. It throws with the
// layer's own line, where Fail would report the line that ended it.
void RecipeParser::CheckLayer(const Layer& layer, int line) const
{
    if (layer.wave != Wave::Noise && !layer.hasFreq) {
        throw RecipeError(line, "this layer needs a 'freq' line");
    }
}

// Applies one property line to the layer. An unknown keyword returns false, so that each block can
// word its own message, while a known keyword with bad values throws. Repeating a property
// replaces the earlier values.
bool RecipeParser::LayerProperty(Layer& layer, const Words& words, bool forVoice)
{
    const std::string& key = words[0];
    if (forVoice && (key == "at" || key == "length" || key == "freq")) {
        Fail("'" + key + "' does not belong in a voice: pitch and timing come from the pattern");
    }
    if (key == "at") {
        ExpectCount(words, 1, 1, "at SECONDS");
        layer.start = Number(words[1], 0.0, kMaxSoundSeconds, "start time");
    } else if (key == "length") {
        ExpectCount(words, 1, 1, "length SECONDS");
        layer.length = Number(words[1], 0.001, kMaxSoundSeconds, "length");
    } else if (key == "adsr") {
        ExpectCount(words, 4, 4, "adsr ATTACK DECAY SUSTAIN RELEASE");
        layer.envelope.attack = Number(words[1], 0.0, 10.0, "attack");
        layer.envelope.decay = Number(words[2], 0.0, kMaxSoundSeconds, "decay");
        layer.envelope.sustain = Number(words[3], 0.0, 1.0, "sustain");
        layer.envelope.release = Number(words[4], 0.0, kMaxSoundSeconds, "release");
    } else if (key == "freq") {
        ExpectCount(words, 1, 3, "freq HZ [TO_HZ [SECONDS]]");
        layer.freq.from = Number(words[1], 1.0, kNyquist, "frequency");
        layer.freq.to = words.size() > 2 ? Number(words[2], 1.0, kNyquist, "frequency") : layer.freq.from;
        // Zero is outside the accepted range and is kept for a missing time, which Sweep reads as
        // gliding over the whole note. 'freq 800 200' glides for the full note, 'freq 800 200 0.1'
        // arrives after 0.1 s and holds.
        layer.freq.time = words.size() > 3 ? Number(words[3], 0.001, kMaxSoundSeconds, "glide time") : 0.0;
        layer.hasFreq = true;
    } else if (key == "arp") {
        // The list has no upper limit, so ExpectCount does not fit. Three words are the keyword,
        // the step time and at least one offset.
        if (words.size() < 3) {
            Fail("expected: arp STEP_SECONDS SEMITONES...");
        }
        layer.arpStep = Number(words[1], 0.001, 10.0, "arp step");
        // Without this a second 'arp' line would add to the first one's offsets instead of
        // replacing them.
        layer.arpSemitones.clear();
        for (std::size_t i = 2; i < words.size(); ++i) {
            layer.arpSemitones.push_back(Number(words[i], -48.0, 48.0, "arp offset"));
        }
    } else if (key == "vibrato") {
        ExpectCount(words, 2, 2, "vibrato RATE_HZ DEPTH_SEMITONES");
        layer.vibratoRate = Number(words[1], 0.01, 50.0, "vibrato rate");
        layer.vibratoDepth = Number(words[2], 0.0, 12.0, "vibrato depth");
    } else if (key == "tremolo") {
        ExpectCount(words, 2, 2, "tremolo RATE_HZ DEPTH");
        layer.tremoloRate = Number(words[1], 0.01, 100.0, "tremolo rate");
        layer.tremoloDepth = Number(words[2], 0.0, 1.0, "tremolo depth");
    } else if (key == "fm") {
        ExpectCount(words, 2, 3, "fm RATIO INDEX [TO_INDEX]");
        // The wave is already known here because it stands on the line that opens the layer.
        if (layer.wave == Wave::Noise) {
            Fail("'fm' needs a tonal wave, not noise");
        }
        layer.fmRatio = Number(words[1], 0.01, 32.0, "fm ratio");
        layer.fmIndex = Number(words[2], 0.0, 50.0, "fm index");
        // Without an end value the index stays level, because both ends are the same.
        layer.fmIndexEnd = words.size() > 3 ? Number(words[3], 0.0, 50.0, "fm index") : layer.fmIndex;
    } else if (key == "duty") {
        ExpectCount(words, 1, 1, "duty FRACTION");
        if (layer.wave != Wave::Square) {
            Fail("'duty' only applies to square waves");
        }
        layer.duty = Number(words[1], 0.05, 0.95, "duty");
    } else if (key == "drive") {
        ExpectCount(words, 1, 1, "drive AMOUNT");
        layer.drive = Number(words[1], 0.0, 20.0, "drive");
    } else if (key == "lowpass" || key == "highpass") {
        ExpectCount(words, 1, 2, (key + " HZ [TO_HZ]").c_str());
        Sweep& sweep = key == "lowpass" ? layer.lowpass : layer.highpass;
        // The lower limit of 10 Hz keeps a filter that was asked for distinct from a 'from' of 0,
        // which means off.
        sweep.from = Number(words[1], 10.0, kNyquist, "cutoff");
        sweep.to = words.size() > 2 ? Number(words[2], 10.0, kNyquist, "cutoff") : sweep.from;
        sweep.time = 0.0;
    } else if (key == "resonance") {
        ExpectCount(words, 1, 1, "resonance Q");
        layer.resonance = Number(words[1], 0.5, 10.0, "resonance");
    } else if (key == "gain") {
        ExpectCount(words, 1, 1, "gain DB");
        layer.gainDb = Number(words[1], -60.0, 24.0, "gain");
    } else if (key == "repeat") {
        ExpectCount(words, 2, 4, "repeat COUNT EVERY_SECONDS [DB [SEMITONES]]");
        layer.repeatCount = Integer(words[1], 1, 64, "repeat count");
        layer.repeatInterval = Number(words[2], 0.001, 10.0, "repeat interval");
        layer.repeatGainDb = words.size() > 3 ? Number(words[3], -40.0, 12.0, "repeat gain") : 0.0;
        layer.repeatSemitones = words.size() > 4 ? Number(words[4], -24.0, 24.0, "repeat pitch step") : 0.0;
    } else if (key == "seed") {
        ExpectCount(words, 1, 1, "seed NUMBER");
        // Replaces the seed derived from the name, which keeps the noise the same when the sound
        // is renamed.
        layer.seed = static_cast<std::uint32_t>(Integer(words[1], 0, 2147483647, "seed"));
    } else {
        return false;
    }
    return true;
}

// 'peak' and 'echo' belong to the whole sound and are accepted before, between or after its
// layers; other keywords go to the newest layer.
void RecipeParser::InSound(const Words& words)
{
    const std::string& key = words[0];
    if (key == "end") {
        ExpectCount(words, 0, 0, "end");
        FinishBlock();
    } else if (key == "peak") {
        ExpectCount(words, 1, 1, "peak DB");
        m_effect.peakDb = Number(words[1], -40.0, 0.0, "peak");
    } else if (key == "echo") {
        ExpectCount(words, 2, 2, "echo DELAY_SECONDS GAIN");
        m_effect.echo.delay = Number(words[1], 0.005, 2.0, "echo delay");
        m_effect.echo.gain = Number(words[2], 0.0, 0.95, "echo gain");
    } else if (key == "layer") {
        // Has to come before the new layer is added: NewLayer overwrites m_layerLine, and growing
        // the vector can move the layers and leave m_layer dangling until it is set again.
        if (m_layer != nullptr) {
            CheckLayer(*m_layer, m_layerLine);
        }
        m_effect.layers.push_back(NewLayer(words, m_effect.name, m_effect.layers.size()));
        m_layer = &m_effect.layers.back();
    } else if (m_layer == nullptr) {
        Fail("'" + key + "' must come after a 'layer' line (or is not a keyword)");
    } else if (!LayerProperty(*m_layer, words, false)) {
        Fail("unknown keyword '" + key + "' in a sound");
    }
}

// A kit nests one level deeper than a sound: 'hit' opens a symbol, 'layer' adds to the newest hit,
// and properties go to the newest layer.
void RecipeParser::InKit(const Words& words)
{
    const std::string& key = words[0];
    if (key == "end") {
        ExpectCount(words, 0, 0, "end");
        FinishBlock();
    } else if (key == "hit") {
        ExpectCount(words, 1, 1, "hit SYMBOL");
        if (m_layer != nullptr) {
            CheckLayer(*m_layer, m_layerLine);
        }
        // Catches an empty hit as soon as the next one starts, which leaves only the last hit for
        // FinishBlock to check.
        if (!m_kit.hits.empty() && m_kit.hits.back().layers.empty()) {
            Fail("the hit before this one has no layers");
        }
        const std::string& symbol = words[1];
        // A drum step is a string of these symbols, so each must be a single character. Letters
        // and digits also keep '.' free as the mark for a silent step. Case counts: 'h' and 'H'
        // are two hits.
        if (symbol.size() != 1 || std::isalnum(static_cast<unsigned char>(symbol[0])) == 0) {
            Fail("a hit is named by one letter or digit, got '" + symbol + "'");
        }
        for (const DrumHit& hit : m_kit.hits) {
            if (hit.symbol == symbol[0]) {
                Fail("this kit already has a hit '" + symbol + "'");
            }
        }
        m_kit.hits.push_back(DrumHit{symbol[0], {}});
        // Forces a 'layer' line before any property, which would otherwise still change the last
        // layer of the previous hit.
        m_layer = nullptr;
    } else if (key == "layer") {
        if (m_kit.hits.empty()) {
            Fail("a 'layer' in a kit must come after a 'hit' line");
        }
        if (m_layer != nullptr) {
            CheckLayer(*m_layer, m_layerLine);
        }
        DrumHit& hit = m_kit.hits.back();
        hit.layers.push_back(NewLayer(words, m_kit.name + hit.symbol, hit.layers.size()));
        m_layer = &hit.layers.back();
    } else if (m_layer == nullptr) {
        Fail("'" + key + "' must come after a 'layer' line (or is not a keyword)");
    } else if (!LayerProperty(*m_layer, words, false)) {
        Fail("unknown keyword '" + key + "' in a kit");
    }
}

// A music block moves between three sections: header lines, the properties of a voice and the
// tracks of a pattern. A pattern has no closing word of its own; the next music keyword ends it.
void RecipeParser::InMusic(const Words& words)
{
    const std::string& key = words[0];
    if (m_section == Section::Pattern) {
        // Voices are defined before patterns, so inside a pattern a first word that matches one
        // can be read as its track.
        const bool isTrack = key == "drums" || std::any_of(m_music.voices.begin(), m_music.voices.end(),
                                                           [&](const Voice& v) { return v.name == key; });
        if (isTrack) {
            TrackLine(words);
            return;
        }
        if (!IsMusicKeyword(key)) {
            Fail("'" + key + "' is neither a voice of this music nor a keyword");
        }
        // The line that ends the pattern is itself still to be handled, so control goes on to the
        // keyword checks below. This also covers 'end', which closes the pattern and then the
        // block.
        FinishPattern();
        m_section = Section::Header;
    }

    if (key == "end") {
        ExpectCount(words, 0, 0, "end");
        FinishBlock();
    } else if (key == "tempo") {
        ExpectCount(words, 1, 1, "tempo BPM");
        m_music.tempo = Number(words[1], 30.0, 300.0, "tempo");
    } else if (key == "steps" || key == "beat") {
        ExpectCount(words, 1, 1, key == "steps" ? "steps STEPS_PER_PATTERN" : "beat STEPS_PER_BEAT");
        // Tracks are measured against the steps per pattern while they are read, so a later change
        // would leave patterns of different lengths in one song.
        if (m_sawPattern) {
            Fail("'" + key + "' must come before the first pattern");
        }
        if (key == "steps") {
            m_music.stepsPerPattern = Integer(words[1], 1, 256, "steps");
        } else {
            m_music.stepsPerBeat = Integer(words[1], 1, 16, "steps per beat");
        }
    } else if (key == "peak") {
        ExpectCount(words, 1, 1, "peak DB");
        m_music.peakDb = Number(words[1], -40.0, 0.0, "peak");
    } else if (key == "kit") {
        ExpectCount(words, 1, 1, "kit NAME");
        // Drum symbols are checked against the kit as each track line is read, so the kit must not
        // change after that.
        if (m_sawPattern) {
            Fail("'kit' must come before the first pattern");
        }
        const auto found = std::find_if(m_book.kits.begin(), m_book.kits.end(),
                                        [&](const DrumKit& k) { return k.name == words[1]; });
        if (found == m_book.kits.end()) {
            Fail("no kit called '" + words[1] + "' has been defined above");
        }
        // Copied, so the recipe carries its own kit and RenderDrums needs nothing else from the
        // book.
        m_music.kit = *found;
        m_music.hasKit = true;
    } else if (key == "voice") {
        ExpectCount(words, 2, 2, "voice NAME sine|square|saw|triangle|noise");
        // A pattern gets one track slot per voice when it opens. A voice added later would have no
        // slot there, and RenderVoice would index past the end.
        if (m_sawPattern) {
            Fail("voices must be defined before the first pattern");
        }
        const std::string name = Name(words[1]);
        if (IsMusicKeyword(name)) {
            Fail("'" + name + "' is a keyword and cannot name a voice");
        }
        for (const Voice& v : m_music.voices) {
            if (v.name == name) {
                Fail("there is already a voice called '" + name + "'");
            }
        }
        Voice voice;
        voice.name = name;
        // Builds a 'layer' line from the wave word to reuse its checks and seeding. CheckLayer is
        // not used for voices, because their pitch comes from the notes.
        voice.tone = NewLayer({"layer", words[2]}, m_music.name + name, 0);
        m_music.voices.push_back(voice);
        // Points into the vector, so it is only good until the next voice is added, which sets it
        // again.
        m_layer = &m_music.voices.back().tone;
        m_section = Section::Voice;
    } else if (key == "pattern") {
        ExpectCount(words, 1, 1, "pattern NAME");
        const std::string name = Name(words[1]);
        for (const Pattern& p : m_music.patterns) {
            if (p.name == name) {
                Fail("there is already a pattern called '" + name + "'");
            }
        }
        Pattern pattern;
        pattern.name = name;
        // Slots start empty, and an empty track means silence, so a pattern only lists the voices
        // that play in it.
        pattern.voiceTracks.resize(m_music.voices.size());
        m_music.patterns.push_back(pattern);
        m_trackLines.assign(m_music.voices.size(), 0);
        m_drumLine = 0;
        m_sawPattern = true;
        m_section = Section::Pattern;
        // Voice properties end here; they are not accepted again after a pattern.
        m_layer = nullptr;
    } else if (key == "song") {
        if (words.size() < 2) {
            Fail("expected: song PATTERN...");
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto found = std::find_if(m_music.patterns.begin(), m_music.patterns.end(),
                                            [&](const Pattern& p) { return p.name == words[i]; });
            if (found == m_music.patterns.end()) {
                Fail("no pattern called '" + words[i] + "' has been defined above");
            }
            // Patterns are stored as positions and may repeat: with A and B defined in that order,
            // 'song A A B' gives 0 0 1. A further 'song' line continues the list, so a long song
            // can be split.
            m_music.order.push_back(static_cast<int>(found - m_music.patterns.begin()));
        }
        m_layer = nullptr;
    } else if (key == "echo" && m_section == Section::Voice) {
        ExpectCount(words, 2, 2, "echo DELAY_STEPS GAIN");
        // Measured in steps, unlike a sound's echo in seconds, so it follows the tempo. At 0.125 s
        // a step, a delay of 3 is 0.375 s.
        m_music.voices.back().echo.delay = Number(words[1], 0.25, 64.0, "echo delay");
        m_music.voices.back().echo.gain = Number(words[2], 0.0, 0.95, "echo gain");
    } else if (key == "layer") {
        Fail("music has no layers: define an instrument with 'voice NAME WAVE'");
    } else if (m_section == Section::Voice && m_layer != nullptr && LayerProperty(*m_layer, words, true)) {
        return;
    } else {
        Fail("unknown keyword '" + key + "' in music" +
             (m_section == Section::Voice ? "" : " (layer keywords only follow a 'voice' line)"));
    }
}

// Appends steps to one track of the open pattern. A track may be spread over several lines
// starting with the same name, so only too many steps can be refused here; too few is left to
// FinishPattern.
void RecipeParser::TrackLine(const Words& words)
{
    Pattern& pattern = m_music.patterns.back();
    const auto steps = static_cast<std::size_t>(m_music.stepsPerPattern);
    if (words[0] == "drums") {
        if (!m_music.hasKit) {
            Fail("a drums track needs a 'kit' line first");
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            // A word is one step and its letters are struck together, so 'kh' is two hits at once.
            // A lone '.' becomes an empty string, which still takes up its step.
            std::string hits = words[i] == "." ? std::string() : words[i];
            for (char symbol : hits) {
                const bool known = std::any_of(m_music.kit.hits.begin(), m_music.kit.hits.end(),
                                               [&](const DrumHit& h) { return h.symbol == symbol; });
                if (!known) {
                    Fail("kit '" + m_music.kit.name + "' has no hit '" + std::string(1, symbol) + "'");
                }
            }
            pattern.drumTrack.push_back(hits);
        }
        if (pattern.drumTrack.size() > steps) {
            Fail("the drums track of pattern '" + pattern.name + "' has more than " + std::to_string(steps) +
                 " steps");
        }
        m_drumLine = m_line;
        return;
    }

    // The search cannot come up empty, as InMusic only sends lines that start with 'drums' or a
    // known voice. The position found is also the track's index in the pattern.
    const auto voice = static_cast<std::size_t>(
        std::find_if(m_music.voices.begin(), m_music.voices.end(), [&](const Voice& v) { return v.name == words[0]; }) -
        m_music.voices.begin());
    auto& track = pattern.voiceTracks[voice];
    for (std::size_t i = 1; i < words.size(); ++i) {
        NoteCell cell;
        if (words[i] == ".") {
            cell.kind = NoteCell::Kind::Rest;
        } else if (words[i] == "-") {
            // A hold needs a sounding step before it. The first step of a track is let through
            // because the note may come from the pattern played before, which depends on the song
            // order; RenderVoice joins the two.
            if (!track.empty() && track.back().kind == NoteCell::Kind::Rest) {
                Fail("'-' holds nothing here: the step before it is silent");
            }
            cell.kind = NoteCell::Kind::Hold;
        } else {
            cell.kind = NoteCell::Kind::Notes;
            std::istringstream chord(words[i]);
            std::string note;
            // Notes of a chord are joined by plus signs: 'C4+E4+G4' becomes 60, 64 and 67 in one
            // cell.
            while (std::getline(chord, note, '+')) {
                cell.midiNotes.push_back(Note(note));
            }
            if (cell.midiNotes.empty()) {
                Fail("'" + words[i] + "' is not a note (like C4, F#3 or Bb2), '-' or '.'");
            }
        }
        track.push_back(cell);
    }
    if (track.size() > steps) {
        Fail("track '" + words[0] + "' of pattern '" + pattern.name + "' has more than " + std::to_string(steps) +
             " steps");
    }
    // Remembers the track's latest line, so that a length error found later points at the track
    // and not at the line that ended the pattern.
    m_trackLines[voice] = m_line;
}

// Runs when a keyword ends the pattern, since only then is it clear that no more track lines
// follow. After it, each track is either empty or exactly one pattern long, which lets RenderVoice
// and RenderDrums index by step without a bounds check.
void RecipeParser::FinishPattern()
{
    const Pattern& pattern = m_music.patterns.back();
    const auto steps = static_cast<std::size_t>(m_music.stepsPerPattern);
    for (std::size_t v = 0; v < pattern.voiceTracks.size(); ++v) {
        const auto& track = pattern.voiceTracks[v];
        // Too many steps were refused on reading, so what fails here is a short track, such as 12
        // steps out of 16.
        if (!track.empty() && track.size() != steps) {
            throw RecipeError(m_trackLines[v], "track '" + m_music.voices[v].name + "' of pattern '" + pattern.name +
                                                   "' has " + std::to_string(track.size()) + " steps, not " +
                                                   std::to_string(steps));
        }
    }
    if (!pattern.drumTrack.empty() && pattern.drumTrack.size() != steps) {
        throw RecipeError(m_drumLine, "the drums track of pattern '" + pattern.name + "' has " +
                                          std::to_string(pattern.drumTrack.size()) + " steps, not " +
                                          std::to_string(steps));
    }
}

// Checks what only the whole block can show, then stores it and returns to the top level. Mistakes
// are reported at the 'end' line, except for a layer without 'freq', which keeps its own line.
void RecipeParser::FinishBlock()
{
    if (m_block == Block::Sound) {
        if (m_effect.layers.empty()) {
            Fail("sound '" + m_effect.name + "' has no layers");
        }
        // Earlier layers were checked when the next one began, so the last is the only one left.
        // The pointer is set because the sound has at least one layer.
        CheckLayer(*m_layer, m_layerLine);
        double longest = 0.0;
        for (const Layer& layer : m_effect.layers) {
            // Layers overlap, so the sound lasts until the latest end, not the sum: one from 0 to
            // 1 s and one from 0.5 to 2 s make 2 s.
            longest = std::max(longest, layer.start + Synth::LayerDuration(layer));
        }
        if (longest > kMaxSoundSeconds) {
            Fail("sound '" + m_effect.name + "' would last longer than 30 seconds");
        }
        m_book.effects.push_back(m_effect);
        // The index is taken after the push, so it names the entry just added. The list of outputs
        // keeps the file's order across sounds and music.
        m_book.outputs.push_back({false, m_book.effects.size() - 1});
    } else if (m_block == Block::Kit) {
        // Looking at the last hit is enough, because a 'hit' line refuses to follow one without
        // layers.
        if (m_kit.hits.empty() || m_kit.hits.back().layers.empty()) {
            Fail("kit '" + m_kit.name + "' needs hits, each with at least one layer");
        }
        if (m_layer != nullptr) {
            CheckLayer(*m_layer, m_layerLine);
        }
        // Gets no entry in the outputs: a kit is only heard through the music that names it.
        m_book.kits.push_back(m_kit);
    } else if (m_block == Block::Music) {
        // The default of 0 marks a missing tempo, as accepted values start at 30. This must come
        // before the length check, where StepSeconds divides by the tempo.
        if (m_music.tempo <= 0.0) {
            Fail("music '" + m_music.name + "' needs a 'tempo' line");
        }
        if (m_music.order.empty()) {
            Fail("music '" + m_music.name + "' needs a 'song' line naming its patterns in order");
        }
        // At 120 BPM with 4 steps to a beat, a step is 0.125 s, so the limit is 2400 steps, or 150
        // patterns of 16.
        if (m_music.TotalSteps() * m_music.StepSeconds() > kMaxMusicSeconds) {
            Fail("music '" + m_music.name + "' would last longer than 300 seconds");
        }
        m_book.music.push_back(m_music);
        m_book.outputs.push_back({true, m_book.music.size() - 1});
    }
    m_block = Block::None;
    // Later lines must not reach a layer of the closed block through this pointer.
    m_layer = nullptr;
}

// A block still open at the end of the text is reported at its first line, since the last line of
// the file would say nothing about which block lacks its 'end'.
void RecipeParser::FinishFile()
{
    if (m_block != Block::None) {
        throw RecipeError(m_blockLine, "'" + m_blockWord + "' is never closed with 'end'");
    }
}

} // namespace sfxgen
