// TPictureBox: shows one picture scaled to fit, keeping its proportions, or
// nothing.
#pragma once

#include <QImage>
#include <QWidget>

namespace ostrel {

class TPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void ClearPicture();
    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace ostrel
