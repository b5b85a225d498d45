// Raw binary files, copied byte for byte into a memory image from address 0.
#pragma once

#include "loaders/memory_image.h"

#include <cstdint>
#include <string>

namespace ostrel {

// Byte i of the file goes into cell i; size becomes the number of bytes
// copied. A missing file gives false with no box. Reading stops with one
// error when the file cannot be opened or read or has more bytes than the
// image has cells (the bytes that fit are kept); an error shows a box naming
// the file and the count.
bool LoadBinFile(const std::string& path, TMemoryImage image, uint32_t& size, uint32_t& errorCount);

} // namespace ostrel
