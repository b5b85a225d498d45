// Test-only records written the way the portal records write themselves: base
// fields first, every field under its name text with an xsi:type.
#pragma once

#include "records/serializable_list.h"
#include "records/serializer.h"

#include <string>

namespace ostrel::testing {

// The four fields every portal data object starts with.
class TTestPortalObject : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TTestPortalObject, TSerializable)
public:
    TDateTime LastModifiedDate = 0;
    TDateTime LastRefreshed = 0;
    std::string GUID;
    std::string OwnerGUID;

    void WriteTo(TSerializer& s) override {
        s.WriteDateTime("LastModifiedDate xsi:type=\"xsd:dateTime\"", LastModifiedDate);
        s.WriteDateTime("LastRefreshed xsi:type=\"xsd:dateTime\"", LastRefreshed);
        s.WriteString("GUID xsi:type=\"xsd:string\"", GUID);
        s.WriteString("OwnerGUID xsi:type=\"xsd:string\"", OwnerGUID);
    }
    void ReadFrom(TSerializer& s) override {
        s.ReadDateTime("LastModifiedDate xsi:type=\"xsd:dateTime\"", LastModifiedDate);
        s.ReadDateTime("LastRefreshed xsi:type=\"xsd:dateTime\"", LastRefreshed);
        s.ReadString("GUID xsi:type=\"xsd:string\"", GUID);
        s.ReadString("OwnerGUID xsi:type=\"xsd:string\"", OwnerGUID);
    }
};

// A stage of a test programme: the record of the rendering example.
class TTestStageRecord : public TTestPortalObject {
    OSTREL_SERIALIZABLE_CLASS(TTestStageRecord, TTestPortalObject)
public:
    std::string StageName;
    std::string BoardKindGUID;
    std::string Index;

    void WriteTo(TSerializer& s) override {
        TTestPortalObject::WriteTo(s);
        s.WriteString("StageName xsi:type=\"xsd:string\"", StageName);
        s.WriteString("BoardKindGUID xsi:type=\"xsd:string\"", BoardKindGUID);
        s.WriteString("Index xsi:type=\"xsd:string\"", Index);
    }
    void ReadFrom(TSerializer& s) override {
        TTestPortalObject::ReadFrom(s);
        s.ReadString("StageName xsi:type=\"xsd:string\"", StageName);
        s.ReadString("BoardKindGUID xsi:type=\"xsd:string\"", BoardKindGUID);
        s.ReadString("Index xsi:type=\"xsd:string\"", Index);
    }
};

// One field of every value type that has a sentinel, plus a text.
class TTestValues : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TTestValues, TSerializable)
public:
    int32_t Count = 0;
    uint8_t Flag = 0;
    double Ratio = 0;
    TDateTime When = 0;
    std::string Note;

    void WriteTo(TSerializer& s) override {
        s.WriteInteger("Count xsi:type=\"xsd:int\"", Count);
        s.WriteBoolean("Flag xsi:type=\"xsd:boolean\"", Flag);
        s.WriteDouble("Ratio xsi:type=\"xsd:double\"", Ratio);
        s.WriteDateTime("When xsi:type=\"xsd:dateTime\"", When);
        s.WriteString("Note xsi:type=\"xsd:string\"", Note);
    }
    void ReadFrom(TSerializer& s) override {
        s.ReadInteger("Count xsi:type=\"xsd:int\"", Count);
        s.ReadBoolean("Flag xsi:type=\"xsd:boolean\"", Flag);
        s.ReadDouble("Ratio xsi:type=\"xsd:double\"", Ratio);
        s.ReadDateTime("When xsi:type=\"xsd:dateTime\"", When);
        s.ReadString("Note xsi:type=\"xsd:string\"", Note);
    }
};

// A record with plain element names (no attribute text), as the streaming
// reader needs them.
class TTestPlainRecord : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TTestPlainRecord, TSerializable)
public:
    std::string Name;
    int32_t Size = 0;

    void WriteTo(TSerializer& s) override {
        s.WriteString("Name", Name);
        s.WriteInteger("Size", Size);
    }
    void ReadFrom(TSerializer& s) override {
        s.ReadString("Name", Name);
        s.ReadInteger("Size", Size);
    }
};

} // namespace ostrel::testing
