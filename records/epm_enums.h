// The enumerations of the EPM records, stored as one-byte ordinals and written
// by value name.
#pragma once

#include "records/field_traits.h"

#include <cstdint>

namespace ostrel {

enum class BoardIdentificationMethod : uint8_t { eIdBy_Unknown, eIdBy_OneWire, eIdBy_Barcode };

enum class AssemblyBatchStatus : uint8_t {
    eAssemblyBatch_Unknown,
    eAssemblyBatch_Open,
    eAssemblyBatch_Closed
};

enum class TestElementKind : uint8_t {
    eTestElement_Download,
    eTestElement_ManualTest,
    eTestElement_OneWireProg,
    eTestElement_BoardRegistration,
    eTestElement_TestInitiation,
    eTestElement_RecordTestResults
};

template <> struct TEnumNames<BoardIdentificationMethod> {
    static constexpr const char* kNames = "eIdBy_Unknown|eIdBy_OneWire|eIdBy_Barcode";
};

template <> struct TEnumNames<AssemblyBatchStatus> {
    static constexpr const char* kNames =
        "eAssemblyBatch_Unknown|eAssemblyBatch_Open|eAssemblyBatch_Closed";
};

template <> struct TEnumNames<TestElementKind> {
    static constexpr const char* kNames =
        "eTestElement_Download|eTestElement_ManualTest|eTestElement_OneWireProg|"
        "eTestElement_BoardRegistration|eTestElement_TestInitiation|"
        "eTestElement_RecordTestResults";
};

} // namespace ostrel
