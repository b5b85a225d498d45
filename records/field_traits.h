// How each kind of record field is stored, passed across interfaces and
// written to and read from a serialiser. Record field tables name a field's
// kind by one of the tags below or by an enumeration type.
#pragma once

#include "common/com/date_time.h"
#include "common/com/wide_string.h"
#include "records/serializer.h"

#include <string>
#include <type_traits>

namespace ostrel {

struct TTextField {};
struct TIntegerField {};
struct TBooleanField {};
struct TDateTimeField {};

// An enumeration field's value names, "|"-separated; specialised next to each
// enumeration.
template <class E> struct TEnumNames;

template <class Tag> struct TFieldTraits;

template <> struct TFieldTraits<TTextField> {
    using Stored = WideString;
    using In = const WideString&;
    using Out = WideString;
    static void Write(TSerializer& serializer, const std::string& name, const Stored& value) {
        serializer.WriteWideString(name, value);
    }
    // A missing element keeps the value; an empty one clears it.
    static void Read(TSerializer& serializer, const std::string& name, Stored& value) {
        serializer.ReadWideString(name, value);
    }
};

template <> struct TFieldTraits<TIntegerField> {
    using Stored = int32_t;
    using In = int32_t;
    using Out = int32_t;
    static void Write(TSerializer& serializer, const std::string& name, Stored value) {
        serializer.WriteInteger(name, value);
    }
    static void Read(TSerializer& serializer, const std::string& name, Stored& value) {
        serializer.ReadInteger(name, value);
    }
};

// One byte: 0 false, any other value true, 255 absent.
template <> struct TFieldTraits<TBooleanField> {
    using Stored = uint8_t;
    using In = uint8_t;
    using Out = uint8_t;
    static void Write(TSerializer& serializer, const std::string& name, Stored value) {
        serializer.WriteBoolean(name, value);
    }
    static void Read(TSerializer& serializer, const std::string& name, Stored& value) {
        serializer.ReadBoolean(name, value);
    }
};

template <> struct TFieldTraits<TDateTimeField> {
    using Stored = TDateTime;
    using In = TDateTime;
    using Out = TDateTime;
    static void Write(TSerializer& serializer, const std::string& name, Stored value) {
        serializer.WriteDateTime(name, value);
    }
    static void Read(TSerializer& serializer, const std::string& name, Stored& value) {
        serializer.ReadDateTime(name, value);
    }
};

// Enumerations travel as their one-byte ordinal and are written by name.
template <class E>
requires std::is_enum_v<E>
struct TFieldTraits<E> {
    static_assert(sizeof(E) == 1, "enumeration fields are one byte");
    using Stored = E;
    using In = E;
    using Out = E;
    static void Write(TSerializer& serializer, const std::string& name, Stored value) {
        serializer.WriteEnum(name, static_cast<uint8_t>(value), Names());
    }
    static void Read(TSerializer& serializer, const std::string& name, Stored& value) {
        auto ordinal = static_cast<uint8_t>(value);
        serializer.ReadEnum(name, ordinal, Names());
        value = static_cast<E>(ordinal);
    }
    // The value names as the serialiser takes them, made once per process.
    static const std::string& Names() {
        static const std::string names(TEnumNames<E>::kNames);
        return names;
    }
};

} // namespace ostrel
