#include "headless_screenshots.h"

#include "game_session.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/services/device.h"

namespace snow {

void WriteGameScreenshots(GameSession& session, OffscreenRenderer& pictures, const std::string& dataDir) {
    session.SetFrameEnd([&session, &pictures, dataDir, seen = 0]() mutable {
        const RecordingDevice& device = *session.GetEngine().GetRecordingDevice();
        if (device.captures != seen) {
            seen = device.captures;
            // A run without a data folder keeps nothing on disk; the capture is in the trace all the same.
            if (!dataDir.empty()) {
                pictures.SaveShot(dataDir + "/" + device.lastCapture);
            }
        }
    });
}

} // namespace snow
