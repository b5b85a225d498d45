// TClassInfoIndex: constant-time look-ups of loaded records by GUID and by
// name, through hash maps built from the class info's lists. A map is built on
// its first use after a load and rebuilt only when its list has changed
// length since (a caller added a record to the loaded list) or a found entry
// no longer carries the key.
#pragma once

#include "common/com/com_ptr.h"
#include "records/epm_results.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrel {

// Upper-cased ASCII letters: keys of the by-name look-ups.
std::u16string FoldCase(std::u16string_view text);

template <class I> class TRecordIndex {
public:
    using TCount = HResult (IEPM_ClassInfo::*)(int32_t*);
    using TGet = HResult (IEPM_ClassInfo::*)(int32_t, I**);
    using TKey = HResult (I::*)(WideString*);

    TRecordIndex(TCount count, TGet get, TKey key, bool foldCase)
        : count_(count), get_(get), key_(key), foldCase_(foldCase) {}

    // The first record of the list, in list order, whose key is `key`.
    ComPtr<I> Find(IEPM_ClassInfo* info, std::u16string_view key) {
        std::u16string wanted = foldCase_ ? FoldCase(key) : std::u16string(key);
        int32_t count = 0;
        (info->*count_)(&count);
        if (info != builtFor_ || count != builtCount_) {
            Build(info, count);
        }
        auto found = map_.find(wanted);
        if (found != map_.end() && KeyOf(found->second.Get()) == wanted) {
            return found->second;
        }
        if (found != map_.end()) {
            Build(info, count);
            found = map_.find(wanted);
            return found != map_.end() ? found->second : ComPtr<I>();
        }
        return {};
    }

    void Clear() {
        map_.clear();
        builtFor_ = nullptr;
        builtCount_ = -1;
    }

private:
    std::u16string KeyOf(I* record) const {
        WideString key;
        (record->*key_)(&key);
        return foldCase_ ? FoldCase(key.View()) : std::u16string(key.View());
    }

    void Build(IEPM_ClassInfo* info, int32_t count) {
        map_.clear();
        map_.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<I> record;
            if (Succeeded((info->*get_)(i, record.Out())) && record) {
                map_.emplace(KeyOf(record.Get()), record);
            }
        }
        builtFor_ = info;
        builtCount_ = count;
    }

    TCount count_;
    TGet get_;
    TKey key_;
    bool foldCase_;
    std::unordered_map<std::u16string, ComPtr<I>> map_;
    IEPM_ClassInfo* builtFor_ = nullptr;
    int32_t builtCount_ = -1;
};

// The look-ups the cache answers.
struct TClassInfoIndex {
    TRecordIndex<IEPM_BoardKind> KindsByGuid{&IEPM_ClassInfo::BoardKindsCount,
                                             &IEPM_ClassInfo::GetBoardKindsItem,
                                             &IEPM_BoardKind::GetGUID, false};
    TRecordIndex<IEPM_BoardKind> KindsByName{&IEPM_ClassInfo::BoardKindsCount,
                                             &IEPM_ClassInfo::GetBoardKindsItem,
                                             &IEPM_BoardKind::GetBoardKindName, true};
    TRecordIndex<IEPM_TestEquipmentClass> EquipmentByGuid{
        &IEPM_ClassInfo::TestEquipmentClassesCount, &IEPM_ClassInfo::GetTestEquipmentClassesItem,
        &IEPM_TestEquipmentClass::GetGUID, false};
    TRecordIndex<IEPM_AssemblyBatch> BatchesByGuid{&IEPM_ClassInfo::AssemblyBatchesCount,
                                                   &IEPM_ClassInfo::GetAssemblyBatchesItem,
                                                   &IEPM_AssemblyBatch::GetGUID, false};
    TRecordIndex<IEPM_AssemblyBatch> BatchesByName{&IEPM_ClassInfo::AssemblyBatchesCount,
                                                   &IEPM_ClassInfo::GetAssemblyBatchesItem,
                                                   &IEPM_AssemblyBatch::GetInstanceName, true};
    TRecordIndex<IEPM_TestStage> StagesByGuid{&IEPM_ClassInfo::TestStagesCount,
                                              &IEPM_ClassInfo::GetTestStagesItem,
                                              &IEPM_TestStage::GetGUID, false};
    TRecordIndex<IEPM_TestElement> ElementsByGuid{&IEPM_ClassInfo::TestElementsCount,
                                                  &IEPM_ClassInfo::GetTestElementsItem,
                                                  &IEPM_TestElement::GetGUID, false};
    TRecordIndex<IEPM_Test> TestsByGuid{&IEPM_ClassInfo::TestsCount, &IEPM_ClassInfo::GetTestsItem,
                                        &IEPM_Test::GetGUID, false};

    void Clear();
};

} // namespace ostrel
