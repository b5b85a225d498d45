// TSerializer: the abstract reader and writer of named values. Every typed
// operation of the base converts its value to text (or back) and goes through
// WriteString/ReadString; concrete serialisers (the element tree, the text
// serialisers) decide where the text goes.
#pragma once

#include "common/com/date_time.h"
#include "common/com/wide_string.h"
#include "records/date_time_text.h"
#include "records/locale_settings.h"
#include "records/number_text.h"
#include "records/serializable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class TSerializableList;
using TStrings = std::vector<std::string>;

// The absent-value marker: 255, "NIL", 255.
extern const std::string kNilMarker;

// Sentinels that stand for absent values and are written as the NIL marker.
inline constexpr int32_t kNilInteger = INT32_MIN;
inline constexpr uint8_t kNilBoolean = 255;
inline constexpr double kNilDouble = -1.17e38;
inline constexpr float kNilSingle = -1.17e38f;
inline constexpr TDateTime kNilDateTime = 0;

class TSerializer : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TSerializer, TSerializable)
public:
    TSerializer();

    // Date/time values use the XML formats when set, the locale formats
    // otherwise.
    bool UseXmlDateFormat = true;
    // Element names are written without their attribute text and element
    // attributes are not rendered.
    bool OmitAttributes = false;
    // xsi:type attributes are rendered everywhere, not only on typed elements.
    bool WriteTypeAttributes = false;
    // The locale formats and decimal separator in use: the process default
    // (DefaultLocaleSettings) unless SetLocale gave this serialiser its own.
    const TLocaleSettings& Locale() const;
    void SetLocale(const TLocaleSettings& settings);
    // Shares another serialiser's locale choice (children of an element tree
    // use their root's).
    void ShareLocale(const TSerializer& other) { locale_ = other.locale_; }

    // Text level, used by the text serialisers when rendering and parsing.
    virtual void Write(const std::string& text);
    virtual void WriteLine(const std::string& text);
    virtual void NextToken(std::string& token);
    virtual void ReadRestOfLine(std::string& text);
    virtual void CurrentToken(std::string& token);
    // True at the end of input (the base has no input).
    virtual bool ReadLine(std::string& line);
    virtual void EmitLine(const std::string& line);
    virtual void EmitText(const std::string& text);
    virtual void Error(const std::string& message);
    virtual void Flush();

    // Value 0 gives the NIL marker; see the value encodings.
    virtual void DateTimeToText(TDateTimeKind kind, std::string& text, TDateTime value);
    // 0 for the NIL marker and for any text that fails to convert.
    virtual TDateTime TextToDateTime(const std::string& text, TDateTimeKind kind);

    virtual bool HasValue(const std::string& name);
    virtual void ReadString(const std::string& name, std::string& value);
    // A text field: a missing value keeps `value`, an empty one clears it. The
    // base reads the text through ReadString and asks HasValue when it is
    // empty; a serialiser that finds both at once overrides it.
    virtual void ReadWideString(const std::string& name, WideString& value);
    virtual void WriteString(const std::string& name, const std::string& value);
    // A text field. The base writes its UTF-8 text through WriteString; a
    // serialiser that keeps the text converts it into memory of its own.
    virtual void WriteWideString(const std::string& name, const WideString& value);
    virtual void ReadInteger(const std::string& name, int32_t& value);
    virtual void WriteInteger(const std::string& name, int32_t value);
    virtual void ReadBoolean(const std::string& name, uint8_t& value);
    virtual void WriteBoolean(const std::string& name, uint8_t value);
    virtual void ReadSingle(const std::string& name, float& value);
    virtual void WriteSingle(const std::string& name, float value);
    virtual void ReadDouble(const std::string& name, double& value);
    virtual void WriteDouble(const std::string& name, double value);
    virtual void ReadDateTime(const std::string& name, TDateTime& value);
    virtual void WriteDateTime(const std::string& name, TDateTime value);
    virtual void ReadDate(const std::string& name, TDateTime& value);
    virtual void WriteDate(const std::string& name, TDateTime value);
    virtual void ReadTime(const std::string& name, TDateTime& value);
    virtual void WriteTime(const std::string& name, TDateTime value);
    // names: the value names separated by "|".
    virtual void ReadEnum(const std::string& name, uint8_t& ordinal, const std::string& names);
    virtual void WriteEnum(const std::string& name, uint8_t ordinal, const std::string& names);
    virtual void ReadInt64(const std::string& name, int64_t& value);
    virtual void WriteInt64(const std::string& name, int64_t value);
    virtual void ReadCurrency(const std::string& name, TCurrency& value);
    virtual void WriteCurrency(const std::string& name, TCurrency value);
    virtual void ReadObject(const std::string& name, TSerializable* record);
    virtual void WriteObject(const std::string& name, TSerializable* record);
    // A new record (owned by the caller) of the class named by the value's
    // type, or of `base`; the base serialiser returns null.
    virtual TSerializable* ReadTypedObject(const std::string& name, const TSerializableClass& base);
    virtual void WriteTypedObject(const std::string& name, TSerializable* record);
    virtual void WriteArray(const std::string& name, TSerializableList* list);
    virtual void ReadArray(const std::string& name, TSerializableList* list);
    virtual void ReadList(const std::string& name, TSerializableList* list);
    virtual void WriteList(const std::string& name, TSerializableList* list);
    virtual void ReadTypedList(const std::string& name, TSerializableList* list);
    virtual void WriteTypedList(const std::string& name, TSerializableList* list);
    virtual void ReadStrings(const std::string& name, TStrings& strings);
    virtual void WriteStrings(const std::string& name, const TStrings& strings);
    virtual void WriteStringArray(const std::string& name, const TStrings& strings);
    virtual void ReadStringArray(const std::string& name, TStrings& strings);

private:
    std::shared_ptr<const TLocaleSettings> locale_;
};

} // namespace ostrel
