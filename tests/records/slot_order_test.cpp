// Other modules call record interfaces by vtable slot, so the slot order is a
// binary contract. These tests call through slot numbers, not names, and check
// which field or list each slot touched.
#include "records/epm_results.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The function in slot `slot` of an interface's vtable, called with the
// interface pointer as `this` (the Itanium C++ ABI's calling convention).
template <class... Args> HResult CallSlot(void* iface, int slot, Args... args) {
    using Method = HResult (*)(void*, Args...);
    void** vtable = *static_cast<void***>(iface);
    return reinterpret_cast<Method>(vtable[slot])(iface, args...);
}

constexpr int kPortalObjectSlots = 3 + 4; // IUnknown, IPortalObject
constexpr int kPrtObjectSlots = kPortalObjectSlots + 8;
constexpr int kPrtResultSlots = kPortalObjectSlots + 4;

TEST(SlotOrderTest, BaseInterfaces) {
    auto stage = NewRecord<TEPM_TestStage>();
    WideString guid = WideString::FromUtf8("{GUID}");
    ASSERT_EQ(CallSlot(stage.Get(), kPortalObjectSlots + 2, &guid), S_OK); // SetGUID
    WideString read;
    stage->GetGUID(&read);
    EXPECT_EQ(read.ToUtf8(), "{GUID}");
    WideString viaSlot;
    ASSERT_EQ(CallSlot(stage.Get(), kPortalObjectSlots + 6, &viaSlot), S_OK); // GetGUID
    EXPECT_EQ(viaSlot.ToUtf8(), "{GUID}");
    WideString className;
    ASSERT_EQ(CallSlot(stage.Get(), 6, &className), S_OK); // GetClassName
    EXPECT_EQ(className.ToUtf8(), "TEPM_TestStage");

    auto result = NewRecord<TResult_AddUpdate>();
    ASSERT_EQ(CallSlot(result.Get(), kPortalObjectSlots + 1, uint8_t{1}), S_OK); // SetSuccess
    uint8_t success = 0;
    result->GetSuccess(&success);
    EXPECT_EQ(success, 1);
}

// Field order of the reference record, as documented, with the kind of value
// each setter takes.
enum class ValueKind { Text, Boolean, Enum, Integer };
struct FieldSlot {
    const char* Name;
    ValueKind Kind;
};
constexpr FieldSlot kTestElementFields[] = {
    {"InstanceName", ValueKind::Text},
    {"TestStageGUID", ValueKind::Text},
    {"TestGUID", ValueKind::Text},
    {"Description", ValueKind::Text},
    {"Index", ValueKind::Text},
    {"DownloadDevice_Board", ValueKind::Text},
    {"DownloadDevice_Hard", ValueKind::Text},
    {"DownloadDevice_Soft", ValueKind::Text},
    {"DownloadFilename_Board", ValueKind::Text},
    {"DownloadFilename_Hard", ValueKind::Text},
    {"DownloadFilename_Soft", ValueKind::Text},
    {"DownloadAddress_Board", ValueKind::Text},
    {"DownloadAddress_Soft", ValueKind::Text},
    {"DownloadLocation_Board", ValueKind::Text},
    {"DownloadFlashWrite", ValueKind::Boolean},
    {"DownloadReset", ValueKind::Boolean},
    {"Kind", ValueKind::Enum},
    {"TestIdentifier", ValueKind::Integer},
};

// Reads every field of a test element by name, as text.
std::map<std::string, std::string> FieldsByName(IEPM_TestElement* e) {
    std::map<std::string, std::string> fields;
    auto text = [&](const char* name, HResult (IEPM_TestElement::*get)(WideString*)) {
        WideString value;
        (e->*get)(&value);
        fields[name] = value.ToUtf8();
    };
    text("InstanceName", &IEPM_TestElement::GetInstanceName);
    text("TestStageGUID", &IEPM_TestElement::GetTestStageGUID);
    text("TestGUID", &IEPM_TestElement::GetTestGUID);
    text("Description", &IEPM_TestElement::GetDescription);
    text("Index", &IEPM_TestElement::GetIndex);
    text("DownloadDevice_Board", &IEPM_TestElement::GetDownloadDevice_Board);
    text("DownloadDevice_Hard", &IEPM_TestElement::GetDownloadDevice_Hard);
    text("DownloadDevice_Soft", &IEPM_TestElement::GetDownloadDevice_Soft);
    text("DownloadFilename_Board", &IEPM_TestElement::GetDownloadFilename_Board);
    text("DownloadFilename_Hard", &IEPM_TestElement::GetDownloadFilename_Hard);
    text("DownloadFilename_Soft", &IEPM_TestElement::GetDownloadFilename_Soft);
    text("DownloadAddress_Board", &IEPM_TestElement::GetDownloadAddress_Board);
    text("DownloadAddress_Soft", &IEPM_TestElement::GetDownloadAddress_Soft);
    text("DownloadLocation_Board", &IEPM_TestElement::GetDownloadLocation_Board);
    uint8_t flag = 0;
    e->GetDownloadFlashWrite(&flag);
    fields["DownloadFlashWrite"] = std::to_string(flag);
    e->GetDownloadReset(&flag);
    fields["DownloadReset"] = std::to_string(flag);
    TestElementKind kind{};
    e->GetKind(&kind);
    fields["Kind"] = std::to_string(static_cast<int>(kind));
    int32_t identifier = 0;
    e->GetTestIdentifier(&identifier);
    fields["TestIdentifier"] = std::to_string(identifier);
    return fields;
}

TEST(SlotOrderTest, TestElementSettersThenGetters) {
    const int count = static_cast<int>(std::size(kTestElementFields));
    ASSERT_EQ(count, 18);
    for (int i = 0; i < count; ++i) {
        const FieldSlot& field = kTestElementFields[i];
        SCOPED_TRACE(field.Name);
        auto element = NewRecord<TEPM_TestElement>();
        auto before = FieldsByName(element.Get());
        const int setter = kPrtObjectSlots + i;
        const int getter = kPrtObjectSlots + count + i;
        std::string expected;
        switch (field.Kind) {
        case ValueKind::Text: {
            WideString value = WideString::FromUtf8(field.Name);
            ASSERT_EQ(CallSlot(element.Get(), setter, &value), S_OK);
            WideString back;
            ASSERT_EQ(CallSlot(element.Get(), getter, &back), S_OK);
            EXPECT_EQ(back.ToUtf8(), field.Name);
            expected = field.Name;
            break;
        }
        case ValueKind::Boolean:
        case ValueKind::Enum: {
            ASSERT_EQ(CallSlot(element.Get(), setter, uint8_t{3}), S_OK);
            uint8_t back = 0;
            ASSERT_EQ(CallSlot(element.Get(), getter, &back), S_OK);
            EXPECT_EQ(back, 3);
            expected = "3";
            break;
        }
        case ValueKind::Integer: {
            ASSERT_EQ(CallSlot(element.Get(), setter, int32_t{77}), S_OK);
            int32_t back = 0;
            ASSERT_EQ(CallSlot(element.Get(), getter, &back), S_OK);
            EXPECT_EQ(back, 77);
            expected = "77";
            break;
        }
        }
        auto after = FieldsByName(element.Get());
        before[field.Name] = expected;
        EXPECT_EQ(after, before) << "the slot changed another field";
    }
}

TEST(SlotOrderTest, StationConfigurationListsGroupedByKind) {
    auto config = NewRecord<TEPM_StationConfiguration>();
    auto instruction = NewRecord<TEPM_ConfigurationInstruction>();
    auto usage = NewRecord<TEPM_TestEquipmentUsage>();
    const int base = kPrtObjectSlots;
    WideString name = WideString::FromUtf8("Bench A");
    ASSERT_EQ(CallSlot(config.Get(), base + 0, &name), S_OK); // SetConfigurationName
    WideString nameBack;
    ASSERT_EQ(CallSlot(config.Get(), base + 1, &nameBack), S_OK); // GetConfigurationName
    EXPECT_EQ(nameBack.ToUtf8(), "Bench A");

    ASSERT_EQ(CallSlot(config.Get(), base + 8, instruction.Get()), S_OK); // AddInstructionsItem
    ASSERT_EQ(CallSlot(config.Get(), base + 9, usage.Get()), S_OK);       // AddEquipmentItem
    ASSERT_EQ(CallSlot(config.Get(), base + 9, usage.Get()), S_OK);
    int32_t instructions = 0, equipment = 0;
    ASSERT_EQ(CallSlot(config.Get(), base + 2, &instructions), S_OK); // InstructionsCount
    ASSERT_EQ(CallSlot(config.Get(), base + 3, &equipment), S_OK);    // EquipmentCount
    EXPECT_EQ(instructions, 1);
    EXPECT_EQ(equipment, 2);

    IEPM_ConfigurationInstruction* gotInstruction = nullptr;
    ASSERT_EQ(CallSlot(config.Get(), base + 4, int32_t{0}, &gotInstruction), S_OK);
    EXPECT_EQ(gotInstruction, instruction.Get());
    gotInstruction->Release();
    IEPM_TestEquipmentUsage* gotUsage = nullptr;
    ASSERT_EQ(CallSlot(config.Get(), base + 5, int32_t{1}, &gotUsage), S_OK);
    EXPECT_EQ(gotUsage, usage.Get());
    gotUsage->Release();

    ASSERT_EQ(CallSlot(config.Get(), base + 11, int32_t{0}), S_OK); // DeleteEquipmentItem
    config->EquipmentCount(&equipment);
    EXPECT_EQ(equipment, 1);
    ASSERT_EQ(CallSlot(config.Get(), base + 7), S_OK); // ClearEquipment
    config->EquipmentCount(&equipment);
    config->InstructionsCount(&instructions);
    EXPECT_EQ(equipment, 0);
    EXPECT_EQ(instructions, 1);
    ASSERT_EQ(CallSlot(config.Get(), base + 10, int32_t{0}), S_OK); // DeleteInstructionsItem
    config->InstructionsCount(&instructions);
    EXPECT_EQ(instructions, 0);
    config->AddInstructionsItem(instruction.Get());
    ASSERT_EQ(CallSlot(config.Get(), base + 6), S_OK); // ClearInstructions
    config->InstructionsCount(&instructions);
    EXPECT_EQ(instructions, 0);
}

// The sixteen class-info lists in documented order, read by name.
using CountByName = HResult (IEPM_ClassInfo::*)(int32_t*);
const CountByName kClassInfoCounts[16] = {
    &IEPM_ClassInfo::BoardsCount,
    &IEPM_ClassInfo::BoardKindsCount,
    &IEPM_ClassInfo::ProductionSitesCount,
    &IEPM_ClassInfo::ProductionStationsCount,
    &IEPM_ClassInfo::TestEquipmentClassesCount,
    &IEPM_ClassInfo::TestEquipmentUsagesCount,
    &IEPM_ClassInfo::StationConfigurationsCount,
    &IEPM_ClassInfo::ConfigurationInstructionsCount,
    &IEPM_ClassInfo::AssemblyBatchesCount,
    &IEPM_ClassInfo::TestStagesCount,
    &IEPM_ClassInfo::TestElementsCount,
    &IEPM_ClassInfo::TestsCount,
    &IEPM_ClassInfo::TestResultsCount,
    &IEPM_ClassInfo::TestInstructionsCount,
    &IEPM_ClassInfo::QuendleSessionsCount,
    &IEPM_ClassInfo::AttachmentsCount,
};

TEST(SlotOrderTest, ClassInfoMethodOfKindKForListNIsSlot16KPlusN) {
    auto info = NewRecord<TEPM_ClassInfo>();
    auto entry = NewRecord<TPRT_Attachment>();
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n + 1);
        auto slot = [&](int kind) { return kPrtResultSlots + 16 * kind + n; };
        // Add twice through the add slot (the add methods do not check kinds).
        ASSERT_EQ(CallSlot(info.Get(), slot(3), entry.Get()), S_OK);
        ASSERT_EQ(CallSlot(info.Get(), slot(3), entry.Get()), S_OK);
        for (int m = 0; m < 16; ++m) {
            int32_t count = -1;
            ((*info).*kClassInfoCounts[m])(&count);
            EXPECT_EQ(count, m == n ? 2 : 0) << "list " << m + 1;
        }
        int32_t count = 0;
        ASSERT_EQ(CallSlot(info.Get(), slot(0), &count), S_OK);
        EXPECT_EQ(count, 2);
        void* item = reinterpret_cast<void*>(1);
        ASSERT_EQ(CallSlot(info.Get(), slot(1), int32_t{0}, &item), S_OK);
        if (n == 15) {
            EXPECT_EQ(item, static_cast<IPRT_Attachment*>(entry.Get()));
            static_cast<IPRT_Attachment*>(item)->Release();
        } else {
            EXPECT_EQ(item, nullptr) << "an attachment is not this list's entry kind";
        }
        ASSERT_EQ(CallSlot(info.Get(), slot(4), int32_t{1}), S_OK);
        ((*info).*kClassInfoCounts[n])(&count);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(CallSlot(info.Get(), slot(2)), S_OK);
        ((*info).*kClassInfoCounts[n])(&count);
        EXPECT_EQ(count, 0);
    }
}

TEST(SlotOrderTest, ListResultExecutionDateThenRecords) {
    auto result = NewRecord<TResult_GetEPM_TestStages>();
    auto stage = NewRecord<TEPM_TestStage>();
    const int base = kPrtResultSlots;
    ASSERT_EQ(CallSlot(result.Get(), base + 0, TDateTime{45000.25}), S_OK); // SetExecutionDate
    TDateTime date = 0;
    ASSERT_EQ(CallSlot(result.Get(), base + 1, &date), S_OK); // GetExecutionDate
    EXPECT_EQ(date, 45000.25);
    ASSERT_EQ(CallSlot(result.Get(), base + 5, stage.Get()), S_OK); // AddRecordsItem
    int32_t count = 0;
    ASSERT_EQ(CallSlot(result.Get(), base + 2, &count), S_OK); // RecordsCount
    EXPECT_EQ(count, 1);
    IEPM_TestStage* item = nullptr;
    ASSERT_EQ(CallSlot(result.Get(), base + 3, int32_t{0}, &item), S_OK); // GetRecordsItem
    EXPECT_EQ(item, stage.Get());
    item->Release();
    ASSERT_EQ(CallSlot(result.Get(), base + 6, int32_t{0}), S_OK); // DeleteRecordsItem
    result->RecordsCount(&count);
    EXPECT_EQ(count, 0);
    result->AddRecordsItem(stage.Get());
    ASSERT_EQ(CallSlot(result.Get(), base + 4), S_OK); // ClearRecords
    result->RecordsCount(&count);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace ostrel
