#include "platform/web/page_sound_reader.h"

#include "platform/sdl/sdl_audio.h"

#ifdef __EMSCRIPTEN__

#include <cstdint>
#include <string>
#include <vector>

#include <emscripten.h>

// clang-format off
EM_JS(void, snowlane_page_decode_sound, (uint32_t ticket, const char* path, int rate), {
    Module.snowlanePage.decodeSound(ticket, UTF8ToString(path), rate);
});
// clang-format on

namespace snow {

namespace {

class ScriptSoundReader;
ScriptSoundReader* g_reader = nullptr;

class ScriptSoundReader final : public SoundReader {
public:
    explicit ScriptSoundReader(SdlAudio& audio) : audio(audio) { g_reader = this; }
    ~ScriptSoundReader() override {
        if (g_reader == this) {
            g_reader = nullptr;
        }
    }
    ScriptSoundReader(const ScriptSoundReader&) = delete;
    ScriptSoundReader& operator=(const ScriptSoundReader&) = delete;

    void Read(uint32_t ticket, const std::string& path, int rate) override {
        snowlane_page_decode_sound(ticket, path.c_str(), rate);
    }

    SdlAudio& audio;
    std::vector<int16_t> samples; ///< where the page writes a decoded sound before handing it over
};

} // namespace

std::unique_ptr<SoundReader> MakePageSoundReader(SdlAudio& audio) {
    return std::make_unique<ScriptSoundReader>(audio);
}

} // namespace snow

// The page's side of a read: room for the samples, then the samples written there (a negative count: the browser
// could not decode the file). Without a reader (the game has ended) the samples have nowhere to go.
namespace {
std::vector<int16_t> g_nowhere;
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int16_t* snowlane_sound_samples(int count) {
    std::vector<int16_t>& samples = snow::g_reader ? snow::g_reader->samples : g_nowhere;
    samples.assign(count > 0 ? static_cast<size_t>(count) : 0, 0);
    return samples.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void snowlane_sound_read(uint32_t ticket, int count) {
    if (snow::g_reader) {
        std::vector<int16_t>& samples = snow::g_reader->samples;
        const bool ok = count > 0 && static_cast<size_t>(count) == samples.size();
        snow::g_reader->audio.ClipRead(ticket, samples.data(), ok ? samples.size() : 0, ok);
        samples = {};
    }
    g_nowhere = {};
}

#else

namespace snow {

std::unique_ptr<SoundReader> MakePageSoundReader(SdlAudio& /*audio*/) { return nullptr; }

} // namespace snow

#endif
