// The board chain the station tests scan on the demonstration bench: a main
// board with four plug-in positions. 0900000A1B2C3D01 and ...D02 are
// registered in the demonstration factory (the first with results); the
// others are not.
#pragma once

#include <QColor>

namespace ostrel::testing {

inline constexpr const char* kDemoBoardChain =
    "UniqueId_QL=0900000A1B2C3D01|ClassId_QL=QB-KX2|BatchId_QL=C|VendorId_QL=1|"
    "PlugInCount=4|PlugIn0=P0|PlugIn1=P1|PlugIn2=P2|PlugIn3=P3|"
    "UniqueId_P0=0900000A1B2C3E77|ClassId_P0=DB-IO8|BatchId_P0=15|VendorId_P0=1|"
    "UniqueId_P1=0900000A1B2C3D02|ClassId_P1=QB-KX2|BatchId_P1=C|VendorId_P1=1|"
    "UniqueId_P2=0900000A1B2C3E78|ClassId_P2=DB-IO8|BatchId_P2=15|VendorId_P2=1|"
    "UniqueId_P3=0900000A1B2C3D03|ClassId_P3=QB-KX2|BatchId_P3=B|VendorId_P3=1";

inline const QColor kWhite(255, 255, 255);

} // namespace ostrel::testing
