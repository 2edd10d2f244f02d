#pragma once

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/field_util.h"

namespace snow::test {

/// A float field by its reflected name: how a test reads a component's private state, as `dump` would.
inline float FloatField(Component& c, std::string_view name) {
    std::vector<FieldEntry> fields;
    CollectFields(c, fields);
    for (const FieldEntry& f : fields) {
        if (f.name == name) {
            if (auto* const* v = std::get_if<float*>(&f.value)) {
                return **v;
            }
        }
    }
    ADD_FAILURE() << "no float field " << name;
    return 0.0f;
}

} // namespace snow::test
