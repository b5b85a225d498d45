// TRecordFlowPicture: the picture of how the server records lead to each
// other (board type to batch and board, stage to element to test to result),
// with the seven link labels lying on its boxes.
#pragma once

#include <QWidget>

class QLabel;

namespace ostrel {

class TRecordFlowPicture : public QWidget {
    Q_OBJECT
public:
    explicit TRecordFlowPicture(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The link label of that name ("Label_OpenBatch", ...); null if none.
    QLabel* Link(const QString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ostrel
