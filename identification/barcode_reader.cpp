#include "identification/barcode_reader.h"

#include "identification/code39.h"

#include <algorithm>
#include <memory>
#include <zbar.h>

namespace ostrel {

// zbar's C interface, which its header puts in namespace zbar for C++.
using namespace zbar;

namespace {
struct TScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct TImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

zbar_symbol_type_t ZbarSymbology(TSymbology symbology) {
    return symbology == TSymbology::Code39 ? ZBAR_CODE39 : ZBAR_CODE128;
}

// The image's grey levels, one byte a pixel, rows without padding: zbar's
// "Y800" format.
std::vector<unsigned char> GreyPixels(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const auto width = static_cast<size_t>(grey.width());
    std::vector<unsigned char> pixels(width * static_cast<size_t>(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        std::copy_n(grey.constScanLine(y), width,
                    pixels.begin() + static_cast<ptrdiff_t>(y * width));
    }
    return pixels;
}
} // namespace

std::vector<std::string> ReadBarcodes(const QImage& image, TSymbology symbology) {
    if (image.isNull()) {
        return {};
    }
    std::unique_ptr<zbar_image_scanner_t, TScannerDeleter> scanner(zbar_image_scanner_create());
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZbarSymbology(symbology), ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_CODE39, ZBAR_CFG_ASCII, 0);

    std::vector<unsigned char> pixels = GreyPixels(image);
    std::unique_ptr<zbar_image_t, TImageDeleter> zimage(zbar_image_create());
    zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage.get(), static_cast<unsigned>(image.width()),
                        static_cast<unsigned>(image.height()));
    zbar_image_set_data(zimage.get(), pixels.data(), pixels.size(), nullptr);

    std::vector<std::string> readings;
    if (zbar_scan_image(scanner.get(), zimage.get()) <= 0) {
        return readings;
    }
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(zimage.get()); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        if (zbar_symbol_get_type(symbol) == ZbarSymbology(symbology)) {
            readings.emplace_back(zbar_symbol_get_data(symbol),
                                  zbar_symbol_get_data_length(symbol));
        }
    }
    return readings;
}

std::optional<std::string> ExpectedReading(std::string_view text, TSymbology symbology) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (text.empty() || !ascii) {
        return std::nullopt;
    }
    if (symbology == TSymbology::Code128) {
        return std::string(text);
    }
    const std::string characters = Code39Characters(text);
    return characters.substr(1, characters.size() - 2);
}

} // namespace ostrel
