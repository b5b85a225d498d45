#include "loaders/elf_section.h"

#include "loaders/elf_file.h"

#include <algorithm>

namespace ostrel {

bool TSection::IsLoadable() const {
    return ShSize != 0 && (ShType & 9) != 0 && (ShFlags & kElfSectionAlloc) != 0;
}

std::string_view TSection::Name() const {
    const TSection* table = File ? File->NameTable() : nullptr;
    if (table == nullptr || ShName >= table->Contents.size()) {
        return {};
    }
    auto first = table->Contents.begin() + ShName;
    auto end = std::find(first, table->Contents.end(), uint8_t{0});
    return {reinterpret_cast<const char*>(&*first), static_cast<size_t>(end - first)};
}

} // namespace ostrel
