#include "platform/portal/server/demo_picture.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace ostrel {

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

using TRgb = std::array<uint8_t, 3>;

uint32_t NameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return hash;
}

void Fill(std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1, TRgb colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint8_t* pixel = &pixels[static_cast<size_t>((y * kWidth + x) * 3)];
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
        }
    }
}

std::vector<uint8_t> Draw(std::string_view name) {
    uint32_t hash = NameHash(name);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth * kHeight * 3), 235);
    TRgb board{static_cast<uint8_t>(20 + (hash & 0x3f)),
               static_cast<uint8_t>(90 + (hash >> 8 & 0x7f)),
               static_cast<uint8_t>(40 + (hash >> 16 & 0x3f))};
    Fill(pixels, 10, 10, kWidth - 10, kHeight - 10, board);
    int chips = 1 + static_cast<int>(hash >> 24 & 3);
    for (int chip = 0; chip < chips; ++chip) {
        int x = 24 + chip * 32;
        Fill(pixels, x, 30, x + 24, 54, TRgb{30, 30, 30});
        for (int pin = 0; pin < 5; ++pin) {
            Fill(pixels, x + 2 + pin * 5, 55, x + 4 + pin * 5, 59, TRgb{200, 200, 200});
        }
    }
    for (int pin = 0; pin < 12; ++pin) {
        Fill(pixels, 20 + pin * 10, kHeight - 22, 26 + pin * 10, kHeight - 14, TRgb{212, 175, 55});
    }
    return pixels;
}

} // namespace

std::string DemoPicture(std::string_view name) {
    std::vector<uint8_t> pixels = Draw(name);
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = kWidth;
    compressor.image_height = kHeight;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 85, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(compressor.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&compressor);
    std::free(buffer);
    return jpeg;
}

} // namespace ostrel
