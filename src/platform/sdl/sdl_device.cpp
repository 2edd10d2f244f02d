/*
 * Carries out on the desktop what the game asks of its device, handing each such request to
 * RecordingDevice before SDL or the engine acts on it. Screenshots take two steps: paths queue up
 * in m_pending, and FlushCaptures later has the renderer save the drawn frame once for each of
 * them.
 */
#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/diagnostics/shown_text.h"
#include "platform/services/network_reachability.h"

namespace snow {

namespace {
constexpr Uint16 kRumbleLow = 0x4000;
constexpr Uint16 kRumbleHigh = 0xC000;
constexpr Uint32 kRumbleMs = 200;

SDL_GameController* FirstOpenController() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_TRUE) {
            // Finds only controllers that are already open, so one that is attached but unopened
            // gives null and the search goes on. The handle is borrowed: the caller must not close
            // it.
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i))) {
                return pad;
            }
        }
    }
    return nullptr;
}
} // namespace

SdlDevice::SdlDevice(Engine& engine, std::string dataDir, const SdlRenderer& renderer)
    : RecordingDevice(engine.GetTrace()), m_engine(engine), m_dataDir(std::move(dataDir)), m_renderer(renderer) {}

bool SdlDevice::IsNetworkReachable() const {
    return networkReachable && AnyNetworkInterfaceUp();
}

void SdlDevice::Vibrate() {
    RecordingDevice::Vibrate();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return;
    }
    if (SDL_GameController* pad = FirstOpenController()) {
        // SDL returns 0 when the rumble was accepted; a controller without rumble gives -1 and is
        // not counted.
        if (SDL_GameControllerRumble(pad, kRumbleLow, kRumbleHigh, kRumbleMs) == 0) {
            ++m_rumbles;
        }
    }
}

void SdlDevice::OpenUrl(std::string_view url) {
    RecordingDevice::OpenUrl(url);
    if (m_opensLinks) {
        // SDL hands the link to the desktop and cannot tell whether anything opened it.
        SDL_OpenURL(std::string(url).c_str());
    }
}

void SdlDevice::Quit() {
    RecordingDevice::Quit();
    m_engine.RequestQuit();
}

void SdlDevice::CaptureScreen(std::string_view fileName) {
    RecordingDevice::CaptureScreen(fileName);
    // A run without a data folder (a replay) keeps nothing on disk; the capture is in the trace all the same.
    if (!m_dataDir.empty()) {
        m_pending.push_back(m_dataDir + "/" + std::string(fileName));
    }
}

void SdlDevice::SetClipboardText(std::string_view text) {
    RecordingDevice::SetClipboardText(text);
    // The clipboard belongs to SDL's video part, so a run without it leaves the text in the trace
    // alone.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        Log::Warning(std::string("the clipboard cannot be set: ") + SDL_GetError());
    }
}

void SdlDevice::RequestShot(std::string path) {
    m_pending.push_back(std::move(path));
}

int SdlDevice::FlushCaptures() {
    int written = 0;
    for (const std::string& path : m_pending) {
        if (m_renderer.SaveFrame(path)) {
            ++written;
            Log::Info("screenshot written to " + ShownText(path));
        }
    }
    // Paths that failed are dropped too, so a failed picture is not tried again on a later frame.
    m_pending.clear();
    return written;
}

} // namespace snow
