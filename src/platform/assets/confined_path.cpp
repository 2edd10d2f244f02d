#include "platform/assets/confined_path.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace snow {

namespace {

bool RealPath(const std::string& path, std::string& out) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        return false;
    }
    out = real;
    std::free(real);
    return true;
}

bool Within(const std::string& root, const std::string& path) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

} // namespace

PathPlace ResolveInside(const std::string& folder, const std::string& name, std::string& resolved) {
    namespace fs = std::filesystem;
    resolved.clear();
    if (name.empty() || name.front() == '/') {
        return PathPlace::Outside;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return PathPlace::Outside;
        }
    }
    if (name.find('/') == std::string::npos && name != "." && name != "..") {
        // A plain name that is a regular file, not a symlink, lies in the folder whatever the folder's own path is;
        // this spares the loader two path walks for each of its many sprites.
        struct stat plain {};
        std::string direct = folder + "/" + name;
        if (::lstat(direct.c_str(), &plain) == 0 && S_ISREG(plain.st_mode)) {
            resolved = std::move(direct);
            return PathPlace::Inside;
        }
    }
    const fs::path relative = fs::path(name).lexically_normal();
    if (relative.empty() || *relative.begin() == "..") {
        return PathPlace::Outside;
    }
    std::string root;
    if (!RealPath(folder, root)) {
        return PathPlace::Missing;
    }
    const std::string joined = (fs::path(root) / relative).string();
    struct stat st {};
    if (::lstat(joined.c_str(), &st) != 0) {
        const int error = errno;
        // Nothing there; but a folder on the way may be a symlink that leads out, and then "missing" would say
        // something about the outside.
        std::string parent;
        const bool parentInside = RealPath(fs::path(joined).parent_path().string(), parent) && Within(root, parent);
        return parentInside && error == ENOENT ? PathPlace::Missing : PathPlace::Outside;
    }
    std::string real;
    if (!RealPath(joined, real) || !Within(root, real)) {
        return PathPlace::Outside;
    }
    resolved = std::move(real);
    return PathPlace::Inside;
}

} // namespace snow
