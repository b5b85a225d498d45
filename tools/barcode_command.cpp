// ostrel-tool barcode code39|code128 TEXT [--png FILE] [--module PX]
// [--height PX] [--margin PX]: the module pattern of a label's barcode, and
// with the GUI build the barcode drawn into a PNG.
#include "identification/barcode_drawing.h"
#include "tools/commands.h"

#include <climits>
#include <iostream>
#include <optional>

#if OSTREL_TOOL_PNG
#include "identification/barcode_image.h"

#include <QString>
#endif

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool barcode code39|code128 TEXT [--png FILE] [--module PX]\n"
    "                           [--height PX] [--margin PX]\n"
    "Prints the module pattern (1 bar, 0 space) on one line; --png draws it on\n"
    "white with the margin around it (defaults: module 2, height 60, margin 20).\n";

struct TPngOptions {
    std::string File;
    int Module = 2;
    int Height = 60;
    int Margin = 20;
};

int WritePng(const std::string& text, TSymbology symbology, const TPngOptions& options) {
#if OSTREL_TOOL_PNG
    QImage image =
        RenderBarcodeImage(text, symbology, options.Module, options.Height, options.Margin);
    if (image.isNull()) {
        std::cerr << "ostrel-tool barcode: --module and --height must be above 0\n";
        return kExitUsage;
    }
    if (!image.save(QString::fromStdString(options.File), "PNG")) {
        std::cerr << "ostrel-tool barcode: cannot write " << options.File << "\n";
        return kExitUsage;
    }
    return kExitOk;
#else
    (void)text;
    (void)symbology;
    (void)options;
    std::cerr << "ostrel-tool barcode: PNG output needs the GUI build\n";
    return kExitUsage;
#endif
}
} // namespace

int RunBarcode(const TArguments& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (args.size() < 2 || (args[0] != "code39" && args[0] != "code128")) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    TSymbology symbology = args[0] == "code39" ? TSymbology::Code39 : TSymbology::Code128;
    const std::string& text = args[1];
    TPngOptions png;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::cerr << kUsage;
            return kExitUsage;
        }
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--png") {
            png.File = value;
            continue;
        }
        std::optional<int64_t> pixels = TryParseNumber(value, 0, INT_MAX);
        int* target = option == "--module"   ? &png.Module
                      : option == "--height" ? &png.Height
                      : option == "--margin" ? &png.Margin
                                             : nullptr;
        if (target == nullptr || !pixels) {
            std::cerr << kUsage;
            return kExitUsage;
        }
        *target = static_cast<int>(*pixels);
    }

    std::string pattern = EncodeBarcode(text, symbology);
    if (pattern.empty()) {
        std::cerr << "ostrel-tool barcode: nothing to encode: "
                  << (symbology == TSymbology::Code39
                          ? "the text has no character from 0 to 127"
                          : "the text is empty or has a character above 127")
                  << "\n";
        return kExitFailure;
    }
    std::cout << pattern << "\n";
    return png.File.empty() ? kExitOk : WritePng(text, symbology, png);
}

} // namespace ostrel::tool
