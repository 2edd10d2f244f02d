// Any bytes as a sprite: the check refuses what the decoder cannot take, and whatever passes the check is decoded
// (within the time budget) without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <SDL.h>

#include "platform/assets/svg_check.h"
#include "platform/sdl/svg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace snow;
    std::string text(reinterpret_cast<const char*>(data), size);
    const SvgFacts facts = CheckSvg(text);
    if (!facts.Ok()) {
        return 0;
    }
    std::string error;
    if (SDL_Surface* surface = SvgDecoder::Decode(std::move(text), error)) {
        SDL_FreeSurface(surface);
    }
    return 0;
}
