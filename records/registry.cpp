#include "records/registry.h"

namespace ostrel {

namespace {
std::vector<TSerializableRegistration>& Entries() {
    static std::vector<TSerializableRegistration> entries;
    return entries;
}
} // namespace

void RegisterSerializable(std::string_view name, const TSerializableClass& cls) {
    Entries().push_back({std::string(name), &cls});
}

const TSerializableClass& FindSerializableClass(std::string_view name,
                                                const TSerializableClass& base) {
    for (const auto& entry : Entries()) {
        if (entry.Name == name) {
            return entry.Class->InheritsFrom(base) ? *entry.Class : base;
        }
    }
    return base;
}

std::string GetSerializableName(const TSerializable* record) {
    if (record == nullptr) {
        return {};
    }
    const TSerializableClass* cls = &record->ClassType();
    for (const auto& entry : Entries()) {
        if (entry.Class == cls) {
            return entry.Name;
        }
    }
    return {};
}

const std::vector<TSerializableRegistration>& SerializableRegistrations() {
    return Entries();
}

} // namespace ostrel
