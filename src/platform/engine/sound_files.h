#pragma once

#include <cstdint>
#include <string_view>

namespace snow {

/// How the game's sounds are stored: the generated WAV files on the desktop; Ogg Vorbis in the browser build,
/// whose download the WAV files would be most of. A clip whose file is larger than `longClipBytes` is a music
/// track (a second and a half of sound and longer), read only when first played.
struct SoundFiles {
    std::string_view extension;
    std::uintmax_t longClipBytes;
};

#ifdef __EMSCRIPTEN__
inline constexpr SoundFiles kSoundFiles{".ogg", 32 * 1024};
#else
inline constexpr SoundFiles kSoundFiles{".wav", 256 * 1024};
#endif

} // namespace snow
