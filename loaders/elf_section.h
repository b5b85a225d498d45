// One section of a 32-bit ELF file, read from its section header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ostrel {

class TElfFile;

inline constexpr uint32_t kElfSectionStringTable = 3; // SHT_STRTAB
inline constexpr uint32_t kElfSectionNoBits = 8;      // SHT_NOBITS
inline constexpr uint32_t kElfSectionAlloc = 2;       // SHF_ALLOC

class TSection {
public:
    // The ten fields of the section header, in header order.
    uint32_t ShName = 0;
    uint32_t ShType = 0;
    uint32_t ShFlags = 0;
    uint32_t ShAddr = 0;
    uint32_t ShOffset = 0;
    uint32_t ShSize = 0;
    uint32_t ShLink = 0;
    uint32_t ShInfo = 0;
    uint32_t ShAddrAlign = 0;
    uint32_t ShEntSize = 0;

    // The section's ShSize bytes as they lie in the file it belongs to, which
    // holds them for as long as it lives. Empty for SHT_NOBITS, whose bytes
    // all read as zero.
    std::span<const uint8_t> Contents;
    const TElfFile* File = nullptr;
    // Position of the header in the file's section header table.
    uint32_t HeaderIndex = 0;

    // Has bytes (ShSize not 0), is program data or uninitialised data (ShType
    // AND 9 not 0) and takes memory at run time (SHF_ALLOC).
    bool IsLoadable() const;
    bool IsNoBits() const { return ShType == kElfSectionNoBits; }
    // The zero-terminated text at ShName in the file's name table; empty when
    // the file has no name table or ShName lies outside it.
    std::string_view Name() const;
};

} // namespace ostrel
