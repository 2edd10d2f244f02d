#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/scene/reflect.h"

namespace snow {

class AssetTable;
class JsonWriter;

struct FieldEntry {
    std::string_view name;
    FieldValue value;
};

/// Every reflected field of a component, in declaration order.
void CollectFields(Component& component, std::vector<FieldEntry>& out);

/// Copies one field's value onto the same field of another component. Object references go through `remap`, so a
/// copied tree points at its own copies.
void CopyFieldValue(const FieldValue& from, const FieldValue& to, const std::function<ObjectId(ObjectId)>& remap);

/// Writes a field's value as JSON: references as object paths (null when none), assets by name.
void WriteFieldValue(const FieldValue& value, JsonWriter& w, const AssetTable& assets);

/// The handler table of a component, by name.
const HandlerInfo* FindHandler(Component& component, std::string_view name);

} // namespace snow
