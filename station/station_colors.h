// The colours of the station's forms and grids.
#pragma once

#include <QColor>
#include <algorithm>

namespace ostrel {

inline const QColor kStationGreen(0, 128, 0);
inline const QColor kStationRed(255, 0, 0);
inline const QColor kStationOlive(128, 128, 0);
inline const QColor kStationGrey(144, 144, 144);

// A grid's own background, behind columns that have none of their own.
inline const QColor kGridBackground(255, 255, 255);
inline const QColor kGridText(0, 0, 0);

// Column backgrounds of the boards and tests grids.
inline const QColor kScanBackground(207, 222, 210);
inline const QColor kDescriptionBackground(231, 224, 194);
inline const QColor kServerBackground(240, 231, 230);

// Rows of the tests grid: stages, elements without a test (and the empty
// result cells of elements with one), results that are neither pass nor fail.
inline const QColor kStageBackground(128, 128, 128);
inline const QColor kElementBackground(240, 240, 240);
inline const QColor kUnratedResultBackground(220, 220, 220);

// Run marks written into the result cells during an automatic run.
inline const QColor kPendingBackground(250, 200, 50);
inline const QColor kRunningBackground(0, 0, 128);

// A focused or selected cell's background: each of red, green and blue
// times 1.1, to the nearest integer, at most 255.
inline QColor Brightened(const QColor& color) {
    auto brighten = [](int part) { return std::min(255, (part * 11 + 5) / 10); };
    return QColor(brighten(color.red()), brighten(color.green()), brighten(color.blue()));
}

} // namespace ostrel
