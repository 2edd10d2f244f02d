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

class ScriptSoundReader final : public LongClipReader {
public:
    void Read(uint32_t ticket, const std::string& path, int rate) override {
        snowlane_page_decode_sound(ticket, path.c_str(), rate);
    }

    SdlAudio* audio = nullptr;
    std::vector<int16_t> samples; ///< where the page writes a decoded track before handing it over
};

ScriptSoundReader g_reader;

} // namespace

LongClipReader* PageSoundReader(SdlAudio& audio) {
    g_reader.audio = &audio;
    return &g_reader;
}

} // namespace snow

// The page's side of a read: room for the samples, then the samples written there (a negative count: the browser
// could not decode the file).
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* snowlane_sound_samples(int count) {
    snow::g_reader.samples.assign(count > 0 ? static_cast<size_t>(count) : 0, 0);
    return snow::g_reader.samples.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void snowlane_sound_read(uint32_t ticket, int count) {
    if (snow::g_reader.audio) {
        const bool ok = count > 0 && static_cast<size_t>(count) == snow::g_reader.samples.size();
        snow::g_reader.audio->ClipRead(ticket, snow::g_reader.samples.data(), ok ? snow::g_reader.samples.size() : 0,
                                       ok);
    }
    snow::g_reader.samples = {};
}

#else

namespace snow {

LongClipReader* PageSoundReader(SdlAudio& /*audio*/) { return nullptr; }

} // namespace snow

#endif
