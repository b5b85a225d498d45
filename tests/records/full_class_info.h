// A class info holding a record of every kind, every field filled with a
// value of its own (texts with characters that need escaping), a station
// configuration with its nested lists among them.
#pragma once

#include "records/epm_results.h"

#include <string>
#include <type_traits>

namespace ostrel::testing {

// A sample value for every kind of field, distinct per field name.
struct TSample {
    int Counter = 0;
    WideString Text(const char* name) {
        return WideString::FromUtf8(std::string(name) + " <&> " + std::to_string(++Counter));
    }
};

#define OSTREL_FILL_FIELD(Name, Kind, XmlType)                                                     \
    Fill(record, &std::remove_reference_t<decltype(*record)>::Set##Name, #Name, sample);

template <class I, class Record>
inline void Fill(Record& record, HResult (I::*setter)(const WideString&), const char* name,
                 TSample& sample) {
    ((*record).*setter)(sample.Text(name));
}
template <class I, class Record>
inline void Fill(Record& record, HResult (I::*setter)(int32_t), const char*, TSample& sample) {
    ((*record).*setter)(1000 + ++sample.Counter);
}
template <class I, class Record>
inline void Fill(Record& record, HResult (I::*setter)(uint8_t), const char*, TSample& sample) {
    ((*record).*setter)(static_cast<uint8_t>(++sample.Counter % 2));
}
template <class I, class Record>
inline void Fill(Record& record, HResult (I::*setter)(TDateTime), const char*, TSample& sample) {
    ((*record).*setter)(45000.25 + ++sample.Counter);
}
template <class I, class Record, class E>
requires std::is_enum_v<E>
inline void Fill(Record& record, HResult (I::*setter)(E), const char*, TSample& sample) {
    ((*record).*setter)(static_cast<E>(++sample.Counter % 3));
}

#define OSTREL_FILL_RECORD(Name)                                                                   \
    [&] {                                                                                          \
        auto record = NewRecord<TEPM_##Name>();                                                    \
        OSTREL_FIELDS_PRT_Object(OSTREL_FILL_FIELD)                                                \
            OSTREL_FIELDS_EPM_##Name(OSTREL_FILL_FIELD) return record;                             \
    }()

inline ComPtr<IEPM_ClassInfo> FullClassInfo() {
    TSample sample;
    auto info = NewRecord<TEPM_ClassInfo>();
    info->SetMessage(WideString::FromUtf8("loaded"));
    info->SetSuccess(1);
    auto config = OSTREL_FILL_RECORD(StationConfiguration);
    config->AddInstructionsItem(OSTREL_FILL_RECORD(ConfigurationInstruction).Get());
    config->AddEquipmentItem(OSTREL_FILL_RECORD(TestEquipmentUsage).Get());
    info->AddBoardsItem(OSTREL_FILL_RECORD(Board).Get());
    info->AddBoardKindsItem(OSTREL_FILL_RECORD(BoardKind).Get());
    info->AddProductionSitesItem(OSTREL_FILL_RECORD(ProductionSite).Get());
    info->AddProductionStationsItem(OSTREL_FILL_RECORD(ProductionStation).Get());
    info->AddTestEquipmentClassesItem(OSTREL_FILL_RECORD(TestEquipmentClass).Get());
    info->AddTestEquipmentUsagesItem(OSTREL_FILL_RECORD(TestEquipmentUsage).Get());
    info->AddStationConfigurationsItem(config.Get());
    info->AddConfigurationInstructionsItem(OSTREL_FILL_RECORD(ConfigurationInstruction).Get());
    info->AddAssemblyBatchesItem(OSTREL_FILL_RECORD(AssemblyBatch).Get());
    info->AddTestStagesItem(OSTREL_FILL_RECORD(TestStage).Get());
    info->AddTestElementsItem(OSTREL_FILL_RECORD(TestElement).Get());
    info->AddTestsItem(OSTREL_FILL_RECORD(Test).Get());
    info->AddTestResultsItem(OSTREL_FILL_RECORD(TestResult).Get());
    info->AddTestInstructionsItem(OSTREL_FILL_RECORD(TestInstruction).Get());
    info->AddQuendleSessionsItem(OSTREL_FILL_RECORD(QuendleSession).Get());
    info->AddAttachmentsItem([&] {
        auto record = NewRecord<TPRT_Attachment>();
        OSTREL_FIELDS_PRT_Object(OSTREL_FILL_FIELD)
            OSTREL_FIELDS_PRT_Attachment(OSTREL_FILL_FIELD) return record;
    }()
                                 .Get());
    return info;
}

#undef OSTREL_FILL_RECORD
#undef OSTREL_FILL_FIELD

} // namespace ostrel::testing
