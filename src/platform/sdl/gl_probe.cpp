#include "platform/sdl/gl_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "platform/storage/atomic_file.h"
#include "platform/storage/bounded_read.h"

#ifdef __linux__
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#elif defined(__unix__)
#include <unistd.h> // the cache file's temporary name
#endif

namespace snow {

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER, without pulling in the GL headers
constexpr const char* kCacheHeader = "snowlane gl probe 1";
[[maybe_unused]] constexpr const char* kCacheFile = "gl-renderer.txt";
/// Neither the child's answer nor the cache file has any business being larger.
[[maybe_unused]] constexpr size_t kMaxText = 64 * 1024;
/// The OpenGL stack loads a dozen libraries; a list of more was not written by the game.
constexpr size_t kMaxDriverFiles = 64;
constexpr size_t kMaxRendererName = 200;

/// A renderer's name as drivers give it: printable ASCII and not too long. Anything else is no answer the game
/// would act on or print.
bool PlainName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxRendererName &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ListDriverFiles(std::string& out);

/// What OpenGL would draw with: a small hidden window and context, asked for the GL renderer's name. With
/// `driverFiles`, also lists the driver files loaded for it as "file PATH" lines (while they are still loaded:
/// SDL unloads them with the last OpenGL window).
std::string AskGlRenderer(std::string* driverFiles = nullptr) {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        return {};
    }
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        if (getString) {
            if (const unsigned char* text = getString(kGlRenderer)) {
                name = reinterpret_cast<const char*>(text);
            }
        }
        if (driverFiles) {
            ListDriverFiles(*driverFiles);
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

/// Whether a loaded library belongs to the OpenGL stack (loader, vendor driver, the kernel driver's user side).
bool IsDriverFile(const char* path) {
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    static constexpr const char* kParts[] = {"libGL",  "libEGL", "libOpenGL", "_dri.so", "gallium",
                                             "nvidia", "libdrm", "libglapi",  "mesa"};
    for (const char* part : kParts) {
        if (std::strstr(base, part)) {
            return true;
        }
    }
    return false;
}

#ifdef __linux__

/// A file's identity for the cache: size and modification time, or empty when it cannot be read.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

/// Runs the probe child and reads what it says; false when it could not be run or said nothing in time.
bool RunChild(const GlProbeConfig& config, std::string& out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // A driver's complaints are no business of the player's terminal.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string exe = config.probeExe;
    std::string arg = config.probeArg;
    char* argv[] = {exe.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(config.timeoutMs);
    bool finished = false;
    char buffer[4096];
    while (out.size() < kMaxText) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            finished = n == 0;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (!finished) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif

void ListDriverFiles([[maybe_unused]] std::string& out) {
#ifdef __linux__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name && IsDriverFile(info->dlpi_name)) {
                *static_cast<std::string*>(data) += std::string("file ") + info->dlpi_name + "\n";
            }
            return 0;
        },
        &out);
#endif
}

#ifdef __linux__
void WriteCache(const std::string& dir, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The temporary file is made exclusively, so a link planted at its name is never written through, and the
    // rename replaces whatever stands at the cache's name without following it.
    AtomicFile file;
    if (file.SetTarget(dir + "/" + kCacheFile) && file.Begin() && !file.Write(text)) {
        file.Abort();
        return;
    }
    (void)file.Commit();
}

/// The cache file's text, or empty when it is not a regular file of the player's own that only the player may
/// write (a file another user could have planted is no answer to trust).
std::string ReadCacheFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return {};
    }
    std::string text;
    return ReadRegularFile(path, kMaxText, text, Links::Refuse) == ReadStatus::Ok ? text : std::string();
}
#endif

} // namespace

std::string CurrentDisplayKey() {
    return Env("SDL_VIDEODRIVER") + "|" + Env("DISPLAY") + "|" + Env("WAYLAND_DISPLAY");
}

bool HasGpuDeviceNode(const std::string& devDir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(devDir + "/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) {
            return true;
        }
    }
    // The proprietary driver of one vendor draws through its own nodes, not through DRM.
    return std::filesystem::exists(devDir + "/nvidia0", ec) || std::filesystem::exists(devDir + "/nvidiactl", ec);
}

std::string GlCacheText(const std::string& display, const std::string& renderer,
                        const std::vector<std::string>& driverFiles) {
    // An answer the reader would refuse is not written: the next start asks again.
    if (driverFiles.size() > kMaxDriverFiles || (!renderer.empty() && (!PlainName(renderer) || driverFiles.empty()))) {
        return {};
    }
    std::string text = std::string(kCacheHeader) + "\n";
    text += "display " + display + "\n";
    for ([[maybe_unused]] const std::string& f : driverFiles) {
#ifdef __linux__
        const std::string stamp = FileStamp(f);
        if (stamp.empty() || f.empty() || f.front() != '/' || !IsDriverFile(f.c_str()) ||
            f.find('\n') != std::string::npos) {
            return {}; // a file that cannot be checked next time would make the answer unverifiable
        }
        text += "file " + stamp + " " + f + "\n";
#endif
    }
    text += "renderer " + renderer + "\n";
    return text;
}

bool ReadGlCache(const std::string& text, const std::string& display, std::string& renderer) {
    // Exactly what GlCacheText writes, in its order, or no answer: the header, the display, the driver files (each
    // a driver library by an absolute path, with the size and time it has now), the renderer's name last.
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            return false; // the writer ends every line
        }
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    if (lines.size() < 3 || lines.size() > 3 + kMaxDriverFiles || lines.front() != kCacheHeader ||
        lines[1] != "display " + display) {
        return false;
    }
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        // "file SIZE SECONDS.NANOSECONDS PATH": the path comes last, so it may hold spaces.
        const std::string_view line = lines[i];
        const size_t sizeEnd = line.find(' ', 5);
        const size_t timeEnd = sizeEnd == std::string::npos ? sizeEnd : line.find(' ', sizeEnd + 1);
        if (line.substr(0, 5) != "file " || timeEnd == std::string::npos) {
            return false;
        }
        const std::string_view time = line.substr(sizeEnd + 1, timeEnd - sizeEnd - 1);
        const size_t point = time.find('.');
        const std::string path(line.substr(timeEnd + 1));
        if (!AllDigits(line.substr(5, sizeEnd - 5)) || point == std::string::npos ||
            !AllDigits(time.substr(0, point)) || !AllDigits(time.substr(point + 1)) || path.empty() ||
            path.front() != '/' || !IsDriverFile(path.c_str())) {
            return false;
        }
#ifdef __linux__
        if (FileStamp(path) != line.substr(5, timeEnd - 5)) {
            return false;
        }
#endif
    }
    const std::string_view last = lines.back();
    if (last.substr(0, 9) != "renderer ") {
        return false;
    }
    const std::string name(last.substr(9));
    // A renderer was found only with the driver files it loaded; a name without them was not the game's answer.
    if (!name.empty() && (!PlainName(name) || lines.size() == 3)) {
        return false;
    }
    renderer = name;
    return true;
}

GlProbeResult ProbeGl([[maybe_unused]] const GlProbeConfig& config) {
    GlProbeResult result;
#ifdef __linux__
    if (!HasGpuDeviceNode(config.devDir)) {
        result.source = GlProbeResult::Source::NoGpuDevice;
        return result;
    }
    const std::string display = CurrentDisplayKey();
    if (!config.cacheDir.empty()) {
        const std::string text = ReadCacheFile(config.cacheDir + "/" + kCacheFile);
        if (ReadGlCache(text, display, result.renderer)) {
            result.source = GlProbeResult::Source::Cache;
            return result;
        }
    }
    if (!config.probeExe.empty()) {
        result.source = GlProbeResult::Source::Child;
        std::string said;
        if (!RunChild(config, said)) {
            return result; // no answer: taken as no OpenGL, and not cached, so the next start asks again
        }
        std::istringstream in(said);
        std::string line;
        std::vector<std::string> files;
        while (std::getline(in, line)) {
            if (line.rfind("renderer ", 0) == 0) {
                result.renderer = line.substr(9);
            } else if (line.rfind("file ", 0) == 0) {
                files.push_back(line.substr(5));
            }
        }
        if (!result.renderer.empty() && !PlainName(result.renderer)) {
            // Not a name a driver gives: no answer to act on or print, and nothing to cache.
            result.renderer.clear();
            return result;
        }
        if (!config.cacheDir.empty()) {
            if (std::string text = GlCacheText(display, result.renderer, files); !text.empty()) {
                WriteCache(config.cacheDir, text);
            }
        }
        return result;
    }
#endif
    result.source = GlProbeResult::Source::InProcess;
    result.renderer = AskGlRenderer();
    return result;
}

int RunGlProbeChild() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    std::string files;
    const std::string name = AskGlRenderer(&files);
    const std::string text = "renderer " + name + "\n" + files;
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace snow
