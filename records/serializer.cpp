#include "records/serializer.h"

#include "records/serializable_list.h"

#include <string_view>

namespace ostrel {

const std::string kNilMarker = "\xFFNIL\xFF";

namespace {
// The value names of an enumeration, split at "|".
std::vector<std::string_view> EnumNames(std::string_view names) {
    std::vector<std::string_view> result;
    size_t start = 0;
    for (;;) {
        size_t end = names.find('|', start);
        result.push_back(names.substr(start, end - start));
        if (end == std::string_view::npos) {
            return result;
        }
        start = end + 1;
    }
}
} // namespace

TSerializer::TSerializer() = default;

const TLocaleSettings& TSerializer::Locale() const {
    return locale_ ? *locale_ : DefaultLocaleSettings();
}

void TSerializer::SetLocale(const TLocaleSettings& settings) {
    locale_ = std::make_shared<const TLocaleSettings>(settings);
}

void TSerializer::Write(const std::string&) {}
void TSerializer::WriteLine(const std::string&) {}
void TSerializer::NextToken(std::string& token) {
    token.clear();
}
void TSerializer::ReadRestOfLine(std::string& text) {
    text.clear();
}
void TSerializer::CurrentToken(std::string& token) {
    token.clear();
}
bool TSerializer::ReadLine(std::string& line) {
    line.clear();
    return true;
}
void TSerializer::EmitLine(const std::string&) {}
void TSerializer::EmitText(const std::string&) {}
void TSerializer::Error(const std::string&) {}
void TSerializer::Flush() {}

void TSerializer::DateTimeToText(TDateTimeKind kind, std::string& text, TDateTime value) {
    text = value == kNilDateTime ? kNilMarker
                                 : FormatDateTimeText(kind, value, UseXmlDateFormat, Locale());
}

TDateTime TSerializer::TextToDateTime(const std::string& text, TDateTimeKind kind) {
    if (text == kNilMarker) {
        return kNilDateTime;
    }
    return ParseDateTimeText(text, kind, UseXmlDateFormat, Locale());
}

bool TSerializer::HasValue(const std::string&) {
    return true;
}
void TSerializer::ReadString(const std::string&, std::string& value) {
    value.clear();
}
void TSerializer::WriteString(const std::string&, const std::string&) {}

void TSerializer::WriteWideString(const std::string& name, const WideString& value) {
    WriteString(name, value.ToUtf8());
}

void TSerializer::ReadWideString(const std::string& name, WideString& value) {
    std::string text;
    ReadString(name, text);
    if (text.empty() && !HasValue(name)) {
        return;
    }
    value = WideString::FromUtf8(text);
}

void TSerializer::ReadInteger(const std::string& name, int32_t& value) {
    std::string text;
    ReadString(name, text);
    if (text.empty()) {
        return;
    }
    if (text == kNilMarker) {
        value = kNilInteger;
    } else if (!TextToInt32(text, value)) {
        value = 0;
    }
}

void TSerializer::WriteInteger(const std::string& name, int32_t value) {
    WriteString(name, value == kNilInteger ? kNilMarker : std::to_string(value));
}

void TSerializer::ReadBoolean(const std::string& name, uint8_t& value) {
    std::string text;
    ReadString(name, text);
    if (text.empty()) {
        return;
    }
    if (text == kNilMarker) {
        value = kNilBoolean;
    } else {
        value = text == "true" || text == "1" ? 1 : 0;
    }
}

void TSerializer::WriteBoolean(const std::string& name, uint8_t value) {
    WriteString(name, value == kNilBoolean ? kNilMarker : value == 0 ? "false" : "true");
}

void TSerializer::ReadSingle(const std::string& name, float& value) {
    std::string text;
    ReadString(name, text);
    if (text.empty()) {
        return;
    }
    double parsed = 0;
    if (text == kNilMarker) {
        value = kNilSingle;
    } else {
        value =
            TextToFloat(text, Locale().DecimalSeparator, parsed) ? static_cast<float>(parsed) : 0;
    }
}

void TSerializer::WriteSingle(const std::string& name, float value) {
    WriteString(name,
                value == kNilSingle ? kNilMarker : FloatToText(value, Locale().DecimalSeparator));
}

void TSerializer::ReadDouble(const std::string& name, double& value) {
    std::string text;
    ReadString(name, text);
    if (text.empty()) {
        return;
    }
    if (text == kNilMarker) {
        value = kNilDouble;
    } else if (!TextToFloat(text, Locale().DecimalSeparator, value)) {
        value = 0;
    }
}

void TSerializer::WriteDouble(const std::string& name, double value) {
    std::string text = FloatToText(value, Locale().DecimalSeparator);
    WriteString(name,
                text == FloatToText(kNilDouble, Locale().DecimalSeparator) ? kNilMarker : text);
}

namespace {
void ReadDateValue(TSerializer& serializer, const std::string& name, TDateTime& value,
                   TDateTimeKind kind) {
    std::string text;
    serializer.ReadString(name, text);
    if (!text.empty()) {
        value = serializer.TextToDateTime(text, kind);
    }
}

void WriteDateValue(TSerializer& serializer, const std::string& name, TDateTime value,
                    TDateTimeKind kind) {
    std::string text;
    serializer.DateTimeToText(kind, text, value);
    serializer.WriteString(name, text);
}
} // namespace

void TSerializer::ReadDateTime(const std::string& name, TDateTime& value) {
    ReadDateValue(*this, name, value, TDateTimeKind::DateTime);
}
void TSerializer::WriteDateTime(const std::string& name, TDateTime value) {
    WriteDateValue(*this, name, value, TDateTimeKind::DateTime);
}
void TSerializer::ReadDate(const std::string& name, TDateTime& value) {
    ReadDateValue(*this, name, value, TDateTimeKind::Date);
}
void TSerializer::WriteDate(const std::string& name, TDateTime value) {
    WriteDateValue(*this, name, value, TDateTimeKind::Date);
}
void TSerializer::ReadTime(const std::string& name, TDateTime& value) {
    ReadDateValue(*this, name, value, TDateTimeKind::Time);
}
void TSerializer::WriteTime(const std::string& name, TDateTime value) {
    WriteDateValue(*this, name, value, TDateTimeKind::Time);
}

void TSerializer::ReadEnum(const std::string& name, uint8_t& ordinal, const std::string& names) {
    std::string text;
    ReadString(name, text);
    if (text.empty()) {
        return;
    }
    // The names are walked in place: an enumeration field is read per record.
    ordinal = 0;
    std::string_view rest = names;
    for (size_t k = 0; k < 256; ++k) {
        size_t end = rest.find('|');
        if (rest.substr(0, end) == text) {
            ordinal = static_cast<uint8_t>(k);
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(end + 1);
    }
}

void TSerializer::WriteEnum(const std::string& name, uint8_t ordinal, const std::string& names) {
    auto values = EnumNames(names);
    size_t index = ordinal < values.size() ? ordinal : values.size() - 1;
    WriteString(name, std::string(values[index]));
}

void TSerializer::ReadInt64(const std::string& name, int64_t& value) {
    std::string text;
    ReadString(name, text);
    if (!text.empty() && !TextToInt64(text, value)) {
        value = 0;
    }
}

void TSerializer::WriteInt64(const std::string& name, int64_t value) {
    WriteString(name, std::to_string(value));
}

void TSerializer::ReadCurrency(const std::string& name, TCurrency& value) {
    std::string text;
    ReadString(name, text);
    if (!text.empty() && !TextToCurrency(text, Locale().DecimalSeparator, value)) {
        value = TCurrency{};
    }
}

void TSerializer::WriteCurrency(const std::string& name, TCurrency value) {
    WriteString(name, CurrencyToText(value, Locale().DecimalSeparator));
}

void TSerializer::ReadObject(const std::string&, TSerializable*) {}
void TSerializer::WriteObject(const std::string&, TSerializable*) {}
TSerializable* TSerializer::ReadTypedObject(const std::string&, const TSerializableClass&) {
    return nullptr;
}
void TSerializer::WriteTypedObject(const std::string&, TSerializable*) {}
void TSerializer::WriteArray(const std::string&, TSerializableList*) {}
void TSerializer::ReadArray(const std::string&, TSerializableList*) {}
void TSerializer::ReadList(const std::string&, TSerializableList*) {}
void TSerializer::WriteList(const std::string&, TSerializableList*) {}
void TSerializer::ReadTypedList(const std::string&, TSerializableList*) {}
void TSerializer::WriteTypedList(const std::string&, TSerializableList*) {}
void TSerializer::ReadStrings(const std::string&, TStrings&) {}
void TSerializer::WriteStrings(const std::string&, const TStrings&) {}
void TSerializer::WriteStringArray(const std::string&, const TStrings&) {}
void TSerializer::ReadStringArray(const std::string&, TStrings&) {}

} // namespace ostrel
