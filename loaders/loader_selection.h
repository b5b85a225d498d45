// Choosing the loader for a programming file by its extension and first bytes.
#pragma once

#include "loaders/memory_image.h"

#include <cstdint>
#include <string>

namespace ostrel {

enum class TLoaderKind { Hex, Elf, Bin };

// True when the file holds at least four bytes and they are 0x7F "ELF".
// Throws EFileOpenError when the file cannot be opened or read.
bool IsElfFile(const std::string& path);

// The HEX loader for a file name whose extension is ".Hex" in any case; the
// ELF loader for any other file that IsElfFile; the binary loader otherwise.
// The chosen loader's result, size and error count are returned unchanged;
// chosenLoader, when given, receives which one ran. EFileOpenError from
// IsElfFile reaches the caller.
bool LoadProgrammingFile(const std::string& path, TMemoryImage image, uint32_t& size,
                         uint32_t& errorCount, TLoaderKind* chosenLoader = nullptr);

} // namespace ostrel
