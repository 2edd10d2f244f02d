#pragma once

namespace snow {

class LongClipReader;
class SdlAudio;

/// The browser's reader of music tracks for `audio`: the page decodes a track's file with the browser's own audio
/// decoder, off the page's thread, and hands the samples back on a later frame; a track the browser cannot decode is
/// read in the mixer. Null where the game does not run in a page. One audio at a time.
[[nodiscard]] LongClipReader* PageSoundReader(SdlAudio& audio);

} // namespace snow
