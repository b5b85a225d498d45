// TProductionTestsFrame: the test programme of a board kind: stages, their
// test elements and the results recorded for the current board, sorted by
// the text of the "Stage" column.
#pragma once

#include <QWidget>

namespace ostrel {

class TBandedTreeGrid;

class TProductionTestsFrame : public QWidget {
    Q_OBJECT
public:
    // Column numbers, as the controller fills them.
    enum Column {
        kIndex,
        kDescription,
        kTestFunction,
        kTestResultNo,
        kTester,
        kTestRunDate,
        kTestResult,
        kGuid,
        kObjectType,
    };

    explicit TProductionTestsFrame(QWidget* parent = nullptr);

    // The grid, named "MainGrid".
    TBandedTreeGrid* MainGrid() const { return grid_; }

private:
    TBandedTreeGrid* grid_;
};

} // namespace ostrel
