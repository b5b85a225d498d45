// The process-wide registry of record classes by registered name, kept in
// registration order.
#pragma once

#include "records/serializable.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TSerializableRegistration {
    std::string Name;
    const TSerializableClass* Class;
};

// Appends an entry; a name registered twice has two entries and lookups find
// the first.
void RegisterSerializable(std::string_view name, const TSerializableClass& cls);

// The class of the first entry named exactly `name` when it is `base` or
// derives from it; otherwise `base`.
const TSerializableClass& FindSerializableClass(std::string_view name,
                                                const TSerializableClass& base);

// The name of the first entry whose class is exactly the record's class; empty
// for an unregistered class or no record.
std::string GetSerializableName(const TSerializable* record);

// All entries in registration order.
const std::vector<TSerializableRegistration>& SerializableRegistrations();

} // namespace ostrel
