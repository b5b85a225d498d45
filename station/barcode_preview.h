// TBarcodePreview: a white drawing area showing a text's barcode at its top
// left corner, one pixel per module and 33 pixels high.
#pragma once

#include "identification/barcode_drawing.h"

#include <QWidget>

namespace ostrel {

class TBarcodePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 33;

    explicit TBarcodePreview(QWidget* parent = nullptr);

    // Repaints the preview with the barcode of text in the symbology.
    void ShowBarcode(const QString& text, TSymbology symbology);
    const QString& Text() const { return text_; }
    TSymbology Symbology() const { return symbology_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    TSymbology symbology_ = TSymbology::Code128;
};

} // namespace ostrel
