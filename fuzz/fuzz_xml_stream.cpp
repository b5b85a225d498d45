// Fuzz target: a small record read in streaming mode from arbitrary bytes,
// repeatedly, as a reader of a stream of records would. Parse errors are
// expected; anything else escaping is a bug.
#include "records/portal_service_error.h"
#include "records/xml_string_serializer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace ostrel;

class TFuzzPart : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TFuzzPart, TSerializable)
public:
    void ReadFrom(TSerializer& s) override {
        s.ReadString("Serial", Serial);
        s.ReadDouble("Ratio", Ratio);
    }
    std::string Serial;
    double Ratio = 0;
};

class TFuzzRecord : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TFuzzRecord, TSerializable)
public:
    void Initialize() override { Part = MakeOwned<TFuzzPart>(); }
    void ReadFrom(TSerializer& s) override {
        s.ReadString("Name", Name);
        s.ReadInteger("Size", Size);
        s.ReadBoolean("Flag", Flag);
        s.ReadDateTime("When", When);
        s.ReadEnum("Kind", Kind, "eKind_None|eKind_Main|eKind_Plug");
        s.ReadObject("Part", Part.get());
    }
    std::string Name;
    int32_t Size = 0;
    uint8_t Flag = 0;
    TDateTime When = 0;
    uint8_t Kind = 0;
    TOwned<TFuzzPart> Part;
};

constexpr int kRecordsPerInput = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->SetText(std::string(reinterpret_cast<const char*>(data), size));
    TOwned<TFuzzRecord> record = MakeOwned<TFuzzRecord>();
    try {
        for (int i = 0; i < kRecordsPerInput; ++i) {
            in->ReadObject("Record", record.get());
        }
    } catch (const EPortalServiceError&) {
        // Expected for most inputs.
    }
    return 0;
}
