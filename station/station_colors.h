// The colours of the station's forms and grids.
#pragma once

#include <QColor>

namespace ostrel {

inline const QColor kStationGreen(0, 128, 0);
inline const QColor kStationRed(255, 0, 0);
inline const QColor kStationOlive(128, 128, 0);
inline const QColor kStationGrey(144, 144, 144);

// Column backgrounds of the boards and tests grids.
inline const QColor kScanBackground(207, 222, 210);
inline const QColor kDescriptionBackground(231, 224, 194);
inline const QColor kServerBackground(240, 231, 230);

} // namespace ostrel
