#pragma once

#include <memory>

namespace snow {

class SoundReader;
class SdlAudio;

/// The browser's reader of sounds for `audio`: the page decodes a sound's file with the browser's own audio decoder,
/// off the page's thread, and hands the samples back on a later frame; a sound the browser cannot decode is read in
/// the mixer. Null where the game does not run in a page. One at a time; a decode that comes back after the reader
/// is gone is dropped, so the reader goes before `audio`.
[[nodiscard]] std::unique_ptr<SoundReader> MakePageSoundReader(SdlAudio& audio);

} // namespace snow
