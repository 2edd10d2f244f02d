#pragma once

#include <string>
#include <vector>

namespace snow {

/// Where to look and whom to ask when finding out what OpenGL would draw with.
struct GlProbeConfig {
    std::string devDir = "/dev";   ///< where the GPU device nodes would be
    std::string cacheDir;          ///< where the answer is kept between starts; empty keeps none
    std::string probeExe;          ///< a program that runs RunGlProbeChild on `probeArg`; empty asks in this process
    std::string probeArg = "--probe-gl";
    int timeoutMs = 3000;          ///< a child that says nothing by then is taken to have no OpenGL
};

struct GlProbeResult {
    enum class Source { NoGpuDevice, Cache, Child, InProcess };
    std::string renderer; ///< the GL renderer's name; empty when there is no OpenGL (or no GPU device)
    Source source = Source::NoGpuDevice;
};

/// What the OpenGL driver would draw with, found out without keeping the driver in this process: loading it maps
/// tens of megabytes and starts a thread per CPU that stay until exit, whichever renderer is chosen afterwards.
/// - No GPU device node (no DRM node, no vendor node): any OpenGL here is a software rasteriser, so there is no
///   driver to ask.
/// - Otherwise a short-lived child process asks; its answer is cached together with the display it was asked on
///   and the size and time of every driver file it loaded, and is used again while those are unchanged.
GlProbeResult ProbeGl(const GlProbeConfig& config);

/// Whether `devDir` has a node through which a GPU could draw.
bool HasGpuDeviceNode(const std::string& devDir);

/// The child's side: brings up SDL's video, asks a hidden OpenGL window for the renderer's name and prints it with
/// the driver files that were loaded for it. Returns the process's exit code; SDL is left up, for the caller
/// ends the process right away.
int RunGlProbeChild();

/// The cache file's text for an answer, and reading it back: empty when it was written for another display or a
/// driver file has changed since (`display` is the display the game is about to open).
std::string GlCacheText(const std::string& display, const std::string& renderer,
                        const std::vector<std::string>& driverFiles);
bool ReadGlCache(const std::string& text, const std::string& display, std::string& renderer);

/// The display the window would open on, as the cache key knows it: the video driver asked for and the X or
/// Wayland display named in the environment.
std::string CurrentDisplayKey();

} // namespace snow
