// The test elements of a list of stages, found in one pass over the loaded
// class info: a kind's programme touches every element once instead of once
// per stage.
#pragma once

#include "production/ostrel.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrel {

// Hashes a GUID text, so that the maps below are searched with a view of a
// record's text without copying it.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const {
        return std::hash<std::u16string_view>{}(text);
    }
};

template <class V>
using TByGuid = std::unordered_map<std::u16string, V, TTextHash, std::equal_to<>>;

// One entry per stage GUID, holding the elements whose TestStageGUID is
// that GUID, sorted by Index; elements of other stages are passed over.
TByGuid<TRecords<IEPM_TestElement>> ElementsByStage(IEPM_ClassInfo* info,
                                                    const TRecords<IEPM_TestStage>& stages);

} // namespace ostrel
