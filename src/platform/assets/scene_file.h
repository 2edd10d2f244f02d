#pragma once

// Shared by the stages of the scene loader only (templates, sources, fields): the limits of a scene file, the error
// that ends a load, and the readers of JSON values within those limits. Nothing outside assets/ includes it.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene/math_types.h"

namespace snow::scene_file {

using nlohmann::json;

struct LoadError : std::runtime_error {
    LoadError(const std::string& object, const std::string& field, const std::string& message)
        : std::runtime_error(message), objectPath(object), fieldName(field) {}
    std::string objectPath;
    std::string fieldName;
};

// Settings are a handful of account identifiers and links; these bounds only stop a broken or hostile file from
// making the table a memory sink.
constexpr size_t kMaxSettings = 256;
constexpr size_t kMaxSettingKeyBytes = 128;
// Longer links are not reliably opened by browsers and store apps.
constexpr size_t kMaxSettingValueBytes = 2048;

// Bounds of a scene. The game's own stays far below each; past them a file is broken or hostile, and building it
// would exhaust the stack, the memory or the player's patience.
constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr size_t kMaxIncludes = 64;
constexpr int kMaxJsonDepth = 64;
constexpr int kMaxObjectDepth = 32;
constexpr size_t kMaxObjects = 20000;
constexpr size_t kMaxAssets = 4096;
constexpr size_t kMaxNameBytes = 256;
constexpr int kMaxTemplateChain = 8;
/// What templates may add to a scene, in JSON values plus string bytes: a template copied at every use or a
/// parameter passed down and doubled at every level grows a small file exponentially.
constexpr size_t kMaxExpandedWeight = 8 * 1024 * 1024;
constexpr size_t kMaxStringBytes = 64 * 1024;
constexpr size_t kShownMessageBytes = 400;

// The deepest nesting of arrays and objects in a JSON text, found before parsing so that the parse and every
// walk over the result stay shallow.
int JsonDepth(std::string_view text);

// The size of a JSON value in values plus string bytes, and its depth below it, without recursion.
size_t Weight(const json& root, int& depth);

std::string TypeName(const json& v);
bool FitsInt32(const json& v);

/// A position, rotation, scale or size: [x, y], [x, y, z], or one number (every axis; for a rotation, the z axis).
Vec3 ReadVec3(const json& v, const std::string& path, const char* field, Vec3 fallback);
/// "#rrggbb", "#rrggbbaa", or three or four numbers.
Color ReadColor(const json& v, const std::string& path, const std::string& fieldName);

} // namespace snow::scene_file
