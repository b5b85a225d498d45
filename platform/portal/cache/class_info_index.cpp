#include "platform/portal/cache/class_info_index.h"

namespace ostrel {

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return folded;
}

void TClassInfoIndex::Clear() {
    KindsByGuid.Clear();
    KindsByName.Clear();
    EquipmentByGuid.Clear();
    BatchesByGuid.Clear();
    BatchesByName.Clear();
    StagesByGuid.Clear();
    ElementsByGuid.Clear();
    TestsByGuid.Clear();
}

} // namespace ostrel
