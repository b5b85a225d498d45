#include "platform/portal/server/record_tables.h"

#include "common/com/date_time.h"
#include "common/com/guard.h"
#include "records/epm_results.h"

#include <cstdio>
#include <stdexcept>

namespace ostrel {

namespace {

template <class Kind> struct TColumnTraits;

template <> struct TColumnTraits<TTextField> {
    static constexpr TColumnKind kKind = TColumnKind::Text;
    static constexpr std::string_view kNames{};
    static TColumnValue ToColumn(const WideString& value) { return value.ToUtf8(); }
    static WideString FromColumn(const TColumnValue& value) {
        const auto* text = std::get_if<std::string>(&value);
        return text ? WideString::FromUtf8(*text) : WideString();
    }
};

template <> struct TColumnTraits<TIntegerField> {
    static constexpr TColumnKind kKind = TColumnKind::Integer;
    static constexpr std::string_view kNames{};
    static TColumnValue ToColumn(int32_t value) {
        return value == kNilInteger ? TColumnValue() : TColumnValue(int64_t{value});
    }
    static int32_t FromColumn(const TColumnValue& value) {
        const auto* number = std::get_if<int64_t>(&value);
        return number && *number >= INT32_MIN && *number <= INT32_MAX
                   ? static_cast<int32_t>(*number)
                   : kNilInteger;
    }
};

template <> struct TColumnTraits<TBooleanField> {
    static constexpr TColumnKind kKind = TColumnKind::Boolean;
    static constexpr std::string_view kNames{};
    static TColumnValue ToColumn(uint8_t value) {
        return value == kNilBoolean ? TColumnValue() : TColumnValue(int64_t{value != 0});
    }
    static uint8_t FromColumn(const TColumnValue& value) {
        const auto* number = std::get_if<int64_t>(&value);
        return number ? static_cast<uint8_t>(*number != 0) : kNilBoolean;
    }
};

// No stored record has a date among its own fields yet; a new one needs
// nothing but its line in the field table.
template <> struct TColumnTraits<TDateTimeField> {
    [[maybe_unused]] static constexpr TColumnKind kKind = TColumnKind::DateTime;
    [[maybe_unused]] static constexpr std::string_view kNames{};
    static TColumnValue ToColumn(TDateTime value) {
        return value == kNilDateTime ? TColumnValue() : TColumnValue(value);
    }
    static TDateTime FromColumn(const TColumnValue& value) {
        if (const auto* real = std::get_if<double>(&value)) {
            return *real;
        }
        if (const auto* number = std::get_if<int64_t>(&value)) {
            return static_cast<double>(*number);
        }
        return kNilDateTime;
    }
};

template <class E>
requires std::is_enum_v<E>
struct TColumnTraits<E> {
    static constexpr TColumnKind kKind = TColumnKind::Enumeration;
    static constexpr std::string_view kNames = TEnumNames<E>::kNames;
    static TColumnValue ToColumn(E value) { return int64_t{static_cast<uint8_t>(value)}; }
    static E FromColumn(const TColumnValue& value) {
        const auto* number = std::get_if<int64_t>(&value);
        return number && *number >= 0 && *number <= 255 ? static_cast<E>(*number) : E{};
    }
};

template <class I> ComPtr<I> Typed(IPRT_Object* record) {
    ComPtr<I> typed = QueryRecordInterface<I>(record);
    if (!typed) {
        throw std::invalid_argument("record of the wrong class for its table");
    }
    return typed;
}

#define OSTREL_COLUMN_INFO(Name, Kind, XmlType)                                                    \
    TColumnInfo{#Name, TColumnTraits<Kind>::kKind, TColumnTraits<Kind>::kNames},
#define OSTREL_COLUMN_GET(Name, Kind, XmlType)                                                     \
    {                                                                                              \
        TFieldTraits<Kind>::Out value{};                                                           \
        CheckStatus(typed->Get##Name(&value), #Name);                                              \
        values.push_back(TColumnTraits<Kind>::ToColumn(value));                                    \
    }
#define OSTREL_COLUMN_SET(Name, Kind, XmlType)                                                     \
    CheckStatus(typed->Set##Name(TColumnTraits<Kind>::FromColumn(values.at(index++))), #Name);

#define OSTREL_TABLE(TName, IName, FIELDS)                                                         \
    TRecordTable {                                                                                 \
        std::string_view(#TName).substr(1), &TName::StaticClass(), {FIELDS(OSTREL_COLUMN_INFO)},   \
            [](IPRT_Object* record) {                                                              \
                std::vector<TColumnValue> values;                                                  \
                ComPtr<IName> typed = Typed<IName>(record);                                        \
                FIELDS(OSTREL_COLUMN_GET)                                                          \
                return values;                                                                     \
            },                                                                                     \
            [](IPRT_Object* record, const std::vector<TColumnValue>& values) {                     \
                ComPtr<IName> typed = Typed<IName>(record);                                        \
                size_t index = 0;                                                                  \
                FIELDS(OSTREL_COLUMN_SET)                                                          \
            }                                                                                      \
    }
#define OSTREL_EPM_TABLE(Name) OSTREL_TABLE(TEPM_##Name, IEPM_##Name, OSTREL_FIELDS_EPM_##Name)

std::vector<TRecordTable> MakeTables() {
    return {
        OSTREL_EPM_TABLE(Board),
        OSTREL_EPM_TABLE(BoardKind),
        OSTREL_EPM_TABLE(ProductionSite),
        OSTREL_EPM_TABLE(ProductionStation),
        OSTREL_EPM_TABLE(TestEquipmentClass),
        OSTREL_EPM_TABLE(TestEquipmentUsage),
        OSTREL_EPM_TABLE(StationConfiguration),
        OSTREL_EPM_TABLE(ConfigurationInstruction),
        OSTREL_EPM_TABLE(AssemblyBatch),
        OSTREL_EPM_TABLE(TestStage),
        OSTREL_EPM_TABLE(TestElement),
        OSTREL_EPM_TABLE(Test),
        OSTREL_EPM_TABLE(TestResult),
        OSTREL_EPM_TABLE(TestInstruction),
        OSTREL_EPM_TABLE(QuendleSession),
        OSTREL_TABLE(TPRT_Attachment, IPRT_Attachment, OSTREL_FIELDS_PRT_Attachment),
    };
}

std::string_view NthName(std::string_view names, int64_t ordinal) {
    for (int64_t i = 0; i < ordinal; ++i) {
        size_t bar = names.find('|');
        if (bar == std::string_view::npos) {
            return {};
        }
        names.remove_prefix(bar + 1);
    }
    return names.substr(0, names.find('|'));
}

} // namespace

ComPtr<IPRT_Object> TRecordTable::NewRecord() const {
    TSerializable* object = Class->Create();
    ComPtr<IPRT_Object> record;
    CheckStatus(object->QueryInterface(IPRT_Object::IID, record.OutVoid()), "QueryInterface");
    return record;
}

const std::vector<TRecordTable>& RecordTables() {
    static const std::vector<TRecordTable> kTables = MakeTables();
    return kTables;
}

const TRecordTable* FindRecordTable(std::string_view name) {
    for (const auto& table : RecordTables()) {
        if (table.Name == name) {
            return &table;
        }
    }
    return nullptr;
}

const TRecordTable* RecordTableOf(IPRT_Object* record) {
    TSerializable* object = nullptr;
    if (record == nullptr || Failed(record->GetObject(&object)) || object == nullptr) {
        return nullptr;
    }
    for (const auto& table : RecordTables()) {
        if (&object->ClassType() == table.Class) {
            return &table;
        }
    }
    return nullptr;
}

std::string DateTimeText(TDateTime value) {
    TDateParts day = DecodeDate(value);
    TTimeParts time = DecodeTime(value);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", day.Year, day.Month,
                  day.Day, time.Hour, time.Minute, time.Second);
    return buffer;
}

std::string ColumnText(const TColumnInfo& column, const TColumnValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (column.Kind == TColumnKind::DateTime) {
        return DateTimeText(std::holds_alternative<double>(value)
                                ? std::get<double>(value)
                                : static_cast<double>(std::get<int64_t>(value)));
    }
    int64_t number = std::holds_alternative<int64_t>(value)
                         ? std::get<int64_t>(value)
                         : static_cast<int64_t>(std::get<double>(value));
    switch (column.Kind) {
    case TColumnKind::Boolean:
        return number != 0 ? "true" : "false";
    case TColumnKind::Enumeration:
        return std::string(NthName(column.EnumNames, number));
    default:
        return std::to_string(number);
    }
}

} // namespace ostrel
