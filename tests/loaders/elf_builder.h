// Builds small big-endian ELF32 files for tests: a 52-byte header, the
// sections' contents, a section name table and the section header table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::testing {

inline constexpr size_t kElfTableOffsetField = 32;
inline constexpr size_t kElfEntrySizeField = 46;
inline constexpr size_t kElfCountField = 48;
inline constexpr size_t kElfNameIndexField = 50;
inline constexpr uint32_t kProgBits = 1;
inline constexpr uint32_t kStringTable = 3;
inline constexpr uint32_t kNoBits = 8;
inline constexpr uint32_t kAllocExec = 0x6; // SHF_ALLOC | SHF_EXECINSTR

struct TElfSection {
    std::string Name;
    uint32_t Type = kProgBits;
    uint32_t Flags = kAllocExec;
    uint32_t Address = 0;
    std::vector<uint8_t> Contents; // written to the file unless Type is kNoBits
    uint32_t NoBitsSize = 0;       // sh_size of a kNoBits section
};

inline void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

inline uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes.at(at)) << 24 |
           static_cast<uint32_t>(bytes.at(at + 1)) << 16 |
           static_cast<uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// Section header k of the built file is k + 1 (header 0 is the null
// section); the name table comes last, unless withNameTable is false.
inline std::vector<uint8_t> BuildElf(const std::vector<TElfSection>& sections,
                                     bool withNameTable = true) {
    std::vector<uint8_t> bytes(52, 0);
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = 1; // ELFCLASS32
    bytes[5] = 2; // big-endian
    bytes[6] = 1;

    std::string names(1, '\0');
    struct THeader {
        uint32_t Name, Type, Flags, Address, Offset, Size;
    };
    std::vector<THeader> headers{{0, 0, 0, 0, 0, 0}};
    for (const TElfSection& section : sections) {
        uint32_t name = static_cast<uint32_t>(names.size());
        names += section.Name + '\0';
        uint32_t offset = static_cast<uint32_t>(bytes.size());
        uint32_t size = section.NoBitsSize;
        if (section.Type != kNoBits) {
            bytes.insert(bytes.end(), section.Contents.begin(), section.Contents.end());
            size = static_cast<uint32_t>(section.Contents.size());
        }
        headers.push_back({name, section.Type, section.Flags, section.Address, offset, size});
    }
    if (withNameTable) {
        uint32_t name = static_cast<uint32_t>(names.size());
        names += std::string(".shstrtab") + '\0';
        uint32_t offset = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), names.begin(), names.end());
        headers.push_back({name, kStringTable, 0, 0, offset, static_cast<uint32_t>(names.size())});
    }
    uint32_t tableOffset = static_cast<uint32_t>(bytes.size());
    for (const THeader& header : headers) {
        size_t at = bytes.size();
        bytes.resize(at + 40, 0);
        PutBigEndian(bytes, at + 0, header.Name, 4);
        PutBigEndian(bytes, at + 4, header.Type, 4);
        PutBigEndian(bytes, at + 8, header.Flags, 4);
        PutBigEndian(bytes, at + 12, header.Address, 4);
        PutBigEndian(bytes, at + 16, header.Offset, 4);
        PutBigEndian(bytes, at + 20, header.Size, 4);
    }
    PutBigEndian(bytes, kElfTableOffsetField, tableOffset, 4);
    PutBigEndian(bytes, kElfEntrySizeField, 40, 2);
    PutBigEndian(bytes, kElfCountField, static_cast<uint32_t>(headers.size()), 2);
    PutBigEndian(bytes, kElfNameIndexField,
                 withNameTable ? static_cast<uint32_t>(headers.size() - 1) : 0, 2);
    return bytes;
}

// The file offset of section header k.
inline size_t SectionHeaderAt(const std::vector<uint8_t>& elf, uint32_t k) {
    return GetBigEndian32(elf, kElfTableOffsetField) + 40 * k;
}

} // namespace ostrel::testing
