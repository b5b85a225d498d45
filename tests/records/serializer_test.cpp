// Value encodings of the serialiser base: sentinels and the NIL marker,
// Boolean and enumeration texts, numbers and the XML and locale date formats.
#include "records/serializer.h"
#include "tests/records/recording_serializer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TRecordingSerializer;

struct SerializerTest : ::testing::Test {
    TOwned<TRecordingSerializer> serializer = MakeOwned<TRecordingSerializer>();
    TRecordingSerializer& s = *serializer;

    void SetUp() override { s.SetLocale(TLocaleSettings()); }
};

TEST_F(SerializerTest, SentinelsWriteTheNilMarkerAndReadBack) {
    s.WriteInteger("I", kNilInteger);
    s.WriteBoolean("B", kNilBoolean);
    s.WriteDouble("D", kNilDouble);
    s.WriteSingle("S", kNilSingle);
    s.WriteDateTime("T", 0);
    s.WriteDate("Da", 0);
    s.WriteTime("Ti", 0);
    for (const char* name : {"I", "B", "D", "S", "T", "Da", "Ti"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.Values[name], "\xFFNIL\xFF");
    }
    int32_t i = 5;
    uint8_t b = 1;
    double d = 3;
    float f = 3;
    TDateTime t = 7;
    s.ReadInteger("I", i);
    s.ReadBoolean("B", b);
    s.ReadDouble("D", d);
    s.ReadSingle("S", f);
    s.ReadDateTime("T", t);
    EXPECT_EQ(i, kNilInteger);
    EXPECT_EQ(b, kNilBoolean);
    EXPECT_EQ(d, kNilDouble);
    EXPECT_EQ(f, kNilSingle);
    EXPECT_EQ(t, 0);
}

TEST_F(SerializerTest, EmptyTextLeavesEveryTypedValueUnchanged) {
    int32_t i = 5;
    uint8_t b = 1;
    double d = 2.5;
    TDateTime t = 7;
    uint8_t e = 2;
    int64_t l = 9;
    s.ReadInteger("missing", i);
    s.ReadBoolean("missing", b);
    s.ReadDouble("missing", d);
    s.ReadDateTime("missing", t);
    s.ReadEnum("missing", e, "a|b|c");
    s.ReadInt64("missing", l);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(l, 9);
}

TEST_F(SerializerTest, BooleanTexts) {
    s.WriteBoolean("F", 0);
    s.WriteBoolean("T", 1);
    s.WriteBoolean("Odd", 7);
    EXPECT_EQ(s.Values["F"], "false");
    EXPECT_EQ(s.Values["T"], "true");
    EXPECT_EQ(s.Values["Odd"], "true");
    struct Case {
        const char* Text;
        uint8_t Value;
    };
    const Case kCases[] = {{"true", 1}, {"1", 1}, {"True", 0}, {"TRUE", 0}, {"0", 0}, {"yes", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        s.Values["X"] = c.Text;
        uint8_t value = 200;
        s.ReadBoolean("X", value);
        EXPECT_EQ(value, c.Value);
    }
}

TEST_F(SerializerTest, EnumerationsByName) {
    const std::string names = "eIdBy_Unknown|eIdBy_OneWire|eIdBy_Barcode";
    s.WriteEnum("E", 1, names);
    EXPECT_EQ(s.Values["E"], "eIdBy_OneWire");
    s.WriteEnum("E", 9, names);
    EXPECT_EQ(s.Values["E"], "eIdBy_Barcode");
    struct Case {
        const char* Text;
        uint8_t Ordinal;
    };
    const Case kCases[] = {
        {"eIdBy_Barcode", 2}, {"eIdBy_Unknown", 0}, {"eidby_barcode", 0}, {"x", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        s.Values["E"] = c.Text;
        uint8_t ordinal = 1;
        s.ReadEnum("E", ordinal, names);
        EXPECT_EQ(ordinal, c.Ordinal);
    }
}

TEST_F(SerializerTest, NumbersInTheGeneralFormat) {
    struct Case {
        double Value;
        const char* Text;
    };
    const Case kCases[] = {{0, "0"},
                           {1.5, "1.5"},
                           {-2, "-2"},
                           {0.0001, "0.0001"},
                           {0.00001, "0.00001"},
                           {0.000001, "1E-6"},
                           {1e20, "1E20"},
                           {123456789012345.0, "123456789012345"},
                           {1.0 / 3, "0.333333333333333"},
                           {-1.17e38, "-1.17E38"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FloatToText(c.Value, '.'), c.Text);
        double back = 0;
        ASSERT_TRUE(TextToFloat(c.Text, '.', back));
        EXPECT_NEAR(back, c.Value, std::abs(c.Value) * 1e-14);
    }
    EXPECT_EQ(FloatToText(2.25, ','), "2,25");
}

TEST_F(SerializerTest, UnreadableNumbersReadAsZero) {
    for (const char* text : {"abc", "12x", "1.5.5", "0x10", "nan",
                             ""
                             "1e"}) {
        SCOPED_TRACE(text);
        s.Values["N"] = text;
        int32_t i = 5;
        double d = 5;
        s.ReadInteger("N", i);
        s.ReadDouble("N", d);
        EXPECT_EQ(i, 0);
        EXPECT_EQ(d, 0);
    }
    s.Values["N"] = "99999999999";
    int32_t tooLarge = 5;
    s.ReadInteger("N", tooLarge);
    EXPECT_EQ(tooLarge, 0);
    s.Values["N"] = "-42";
    int32_t i = 0;
    s.ReadInteger("N", i);
    EXPECT_EQ(i, -42);
}

TEST_F(SerializerTest, LocaleDecimalSeparatorIsUsedBothWays) {
    TLocaleSettings comma;
    comma.DecimalSeparator = ',';
    s.SetLocale(comma);
    s.WriteDouble("D", 2.5);
    EXPECT_EQ(s.Values["D"], "2,5");
    double d = 0;
    s.ReadDouble("D", d);
    EXPECT_EQ(d, 2.5);
    s.Values["D"] = "2.5";
    s.ReadDouble("D", d);
    EXPECT_EQ(d, 0);
}

TEST_F(SerializerTest, Int64AndCurrency) {
    s.WriteInt64("L", -9000000000LL);
    EXPECT_EQ(s.Values["L"], "-9000000000");
    s.WriteCurrency("C", TCurrency{-125000});
    EXPECT_EQ(s.Values["C"], "-12.5");
    TCurrency c;
    s.ReadCurrency("C", c);
    EXPECT_EQ(c.Scaled, -125000);
    s.Values["C"] = "1.23456";
    s.ReadCurrency("C", c);
    EXPECT_EQ(c.Scaled, 12345);
}

TDateTime Make(int y, int mo, int d, int h, int mi, int sec, int ms) {
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(TryEncodeDate(y, mo, d, date));
    EXPECT_TRUE(TryEncodeTime(h, mi, sec, ms, time));
    return date + time;
}

TEST_F(SerializerTest, XmlDateTimeTexts) {
    TDateTime value = Make(2024, 1, 15, 8, 30, 5, 250);
    s.WriteDateTime("T", value);
    s.WriteDate("D", value);
    s.WriteTime("Ti", value);
    EXPECT_EQ(s.Values["T"], "2024-01-15T08:30:05.250Z");
    EXPECT_EQ(s.Values["D"], "2024-01-15");
    EXPECT_EQ(s.Values["Ti"], "08:30:05.250Z");
    TDateTime back = 0;
    s.ReadDateTime("T", back);
    EXPECT_NEAR(back, value, 1e-9);
}

TEST_F(SerializerTest, XmlDateTimeTextsAtTheEndsOfTheirFields) {
    struct Case {
        TDateTime Value;
        const char* Expected;
    };
    const Case kCases[] = {
        {Make(1, 1, 1, 0, 0, 0, 0), "0001-01-01T00:00:00.000Z"},
        {Make(9999, 12, 31, 23, 59, 59, 999), "9999-12-31T23:59:59.999Z"},
        {Make(1899, 12, 31, 12, 0, 0, 7), "1899-12-31T12:00:00.007Z"},
        {Make(2000, 10, 9, 9, 10, 11, 90), "2000-10-09T09:10:11.090Z"},
    };
    for (const Case& c : kCases) {
        s.WriteDateTime("T", c.Value);
        EXPECT_EQ(s.Values["T"], c.Expected);
    }
}

TEST_F(SerializerTest, XmlDateTimeReading) {
    struct Case {
        const char* Text;
        TDateTime Value;
    };
    TDateTime time1230 = 0;
    TryEncodeTime(12, 30, 15, 0, time1230);
    const Case kCases[] = {
        {"2024-01-15T08:30:05.123Z", Make(2024, 1, 15, 8, 30, 5, 123)},
        {"2024-01-15T08:30:05.5", Make(2024, 1, 15, 8, 30, 5, 500)},
        {"2024-01-15T08:30:05.12345Z", Make(2024, 1, 15, 8, 30, 5, 123)},
        {"2024-01-15T08:30:05Z", 0},
        {"2024-01-15T08:30:05", Make(2024, 1, 15, 8, 30, 5, 0)},
        {"2024-01-15", Make(2024, 1, 15, 0, 0, 0, 0)},
        {"2024-01-15T", Make(2024, 1, 15, 0, 0, 0, 0)},
        {"12:30:15", time1230},
        {"2024-02-30T08:00:00", 0},
        {"2024-01-15T25:00:00", 0},
        {"garbage", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        s.Values["T"] = c.Text;
        TDateTime value = 99;
        s.ReadDateTime("T", value);
        EXPECT_NEAR(value, c.Value, 1e-9);
    }
}

TEST_F(SerializerTest, LocaleDateTimeTexts) {
    s.UseXmlDateFormat = false;
    TLocaleSettings german;
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd.mm.yyyy";
    s.SetLocale(german);
    TDateTime value = Make(2024, 3, 9, 14, 5, 6, 0);
    s.WriteDateTime("T", value);
    EXPECT_EQ(s.Values["T"], "2024.03.09 14:05:06");
    TDateTime back = 0;
    s.ReadDateTime("T", back);
    EXPECT_NEAR(back, value, 1e-9);
    // The locale's own order is read too.
    s.Values["T"] = "09.03.2024 14:05";
    s.ReadDateTime("T", back);
    EXPECT_NEAR(back, Make(2024, 3, 9, 14, 5, 0, 0), 1e-9);
    german.LongTimeFormat = "h:nn:ss AMPM";
    s.SetLocale(german);
    s.WriteTime("Ti", value);
    EXPECT_EQ(s.Values["Ti"], "2:05:06 PM");
    TDateTime time = 0;
    s.ReadTime("Ti", time);
    EXPECT_NEAR(time, value - 45360, 1e-9);
}

} // namespace
} // namespace ostrel
