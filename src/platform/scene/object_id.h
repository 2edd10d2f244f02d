#pragma once

#include <cstdint>

namespace snow {

/// Index into the scene's object slots plus the slot's generation. Generation 0 is never used, so a
/// default-constructed id is none; destroying an object bumps its slot's generation, so every id of it reads as none.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    [[nodiscard]] bool IsNone() const { return generation == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

} // namespace snow
