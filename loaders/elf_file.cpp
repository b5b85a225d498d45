#include "loaders/elf_file.h"

#include "common/ascii_text.h"
#include "common/services/services.h"
#include "loaders/file_name.h"

#include <algorithm>
#include <cstdio>

namespace ostrel {

namespace {
constexpr size_t kElfHeaderSize = 52;
constexpr size_t kSectionTableOffsetField = 32; // e_shoff
constexpr size_t kSectionEntrySizeField = 46;   // e_shentsize
constexpr size_t kSectionCountField = 48;       // e_shnum
constexpr size_t kNameTableIndexField = 50;     // e_shstrndx
constexpr uint32_t kSectionHeaderSize = 40;     // ten 4-byte fields

uint32_t ReadBigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint16_t ReadBigEndian16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool HasElfMagic(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' &&
           bytes[3] == 'F';
}

std::string Hex32(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}
} // namespace

TElfFile::TElfFile(std::string fileName) : fileName_(std::move(fileName)) {}

bool TElfFile::Load() {
    sections_.clear();
    nameTable_ = nullptr;
    refusedSections_.clear();
    switch (contents_.Read(fileName_)) {
    case TFileContents::TStatus::Ok:
        return ReadSections();
    case TFileContents::TStatus::Missing:
        return false;
    case TFileContents::TStatus::Unreadable:
        ShowInvalid();
        return false;
    }
    return false;
}

bool TElfFile::LoadBytes(std::span<const uint8_t> bytes) {
    sections_.clear();
    nameTable_ = nullptr;
    refusedSections_.clear();
    contents_.Assign(bytes);
    return ReadSections();
}

bool TElfFile::ReadSections() {
    std::span<const uint8_t> bytes = contents_.Bytes();
    if (!HasElfMagic(bytes)) {
        OperatorMessages().ShowError(ExtractFileName(fileName_) + " is not an ELF file");
        return false;
    }
    if (bytes.size() < kElfHeaderSize) {
        ShowInvalid();
        return false;
    }
    uint32_t tableOffset = ReadBigEndian32(bytes, kSectionTableOffsetField);
    uint16_t entrySize = ReadBigEndian16(bytes, kSectionEntrySizeField);
    uint16_t count = ReadBigEndian16(bytes, kSectionCountField);
    uint16_t nameTableIndex = ReadBigEndian16(bytes, kNameTableIndexField);
    if (count > 0 && entrySize < kSectionHeaderSize) {
        ShowInvalid();
        return false;
    }

    const TSection* firstStringTable = nullptr;
    const TSection* namedStringTable = nullptr;
    for (uint32_t k = 0; k < count; ++k) {
        uint64_t at = tableOffset + static_cast<uint64_t>(k) * entrySize;
        if (at + kSectionHeaderSize > bytes.size()) {
            sections_.clear();
            ShowInvalid();
            return false;
        }
        auto section = std::make_unique<TSection>();
        uint32_t* fields[] = {&section->ShName,   &section->ShType,   &section->ShFlags,
                              &section->ShAddr,   &section->ShOffset, &section->ShSize,
                              &section->ShLink,   &section->ShInfo,   &section->ShAddrAlign,
                              &section->ShEntSize};
        for (size_t f = 0; f < std::size(fields); ++f) {
            *fields[f] = ReadBigEndian32(bytes, static_cast<size_t>(at) + 4 * f);
        }
        section->File = this;
        section->HeaderIndex = k;
        if (!section->IsNoBits()) {
            if (static_cast<uint64_t>(section->ShOffset) + section->ShSize > bytes.size()) {
                sections_.clear();
                ShowInvalid();
                return false;
            }
            section->Contents = bytes.subspan(section->ShOffset, section->ShSize);
        }
        if (section->ShType == kElfSectionStringTable) {
            if (firstStringTable == nullptr) {
                firstStringTable = section.get();
            }
            if (k == nameTableIndex) {
                namedStringTable = section.get();
            }
        }
        sections_.push_back(std::move(section));
    }
    // Linkers put the symbol names' string table before the section names'
    // one, so the header's own pointer to the section names comes first.
    nameTable_ = namedStringTable ? namedStringTable : firstStringTable;
    std::ranges::stable_sort(sections_, {}, [](const auto& section) { return section->ShAddr; });
    return true;
}

uint32_t TElfFile::CopyTextSection(TMemoryImage image) {
    refusedSections_.clear();
    uint32_t size = 0;
    for (const auto& section : sections_) {
        if (!section->IsLoadable() || !SameAsciiText(section->Name(), ".text")) {
            continue;
        }
        uint64_t end = static_cast<uint64_t>(section->ShAddr) + section->ShSize;
        if (end > AddressableCells(image)) {
            refusedSections_.push_back(section.get());
            continue;
        }
        auto first = image.begin() + section->ShAddr;
        if (section->IsNoBits()) {
            std::fill_n(first, section->ShSize, 0u);
        } else {
            std::copy(section->Contents.begin(), section->Contents.end(), first);
        }
        size = std::max(size, static_cast<uint32_t>(end));
    }
    return size;
}

void TElfFile::ShowInvalid() const {
    OperatorMessages().ShowError(ExtractFileName(fileName_) + " is not an valid ELF file");
}

bool LoadElfFile(const std::string& path, TMemoryImage image, uint32_t& size,
                 uint32_t& errorCount) {
    size = 0;
    errorCount = 0;
    TElfFile file(path);
    bool ok = file.Load();
    if (ok) {
        size = file.CopyTextSection(image);
        for (const TSection* section : file.RefusedSections()) {
            OperatorMessages().ShowError(
                ExtractFileName(path) + ": section " + std::string(section->Name()) +
                " at address " + Hex32(section->ShAddr) + " with " +
                std::to_string(section->ShSize) + " bytes lies beyond the memory image of " +
                std::to_string(image.size()) + " cells");
        }
        errorCount = static_cast<uint32_t>(file.RefusedSections().size());
        ok = errorCount == 0;
    }
    if (!ok) {
        OperatorMessages().ShowError(
            "Errors Found When Loading Elf File: " + ExtractFileName(path) + "\r\r");
    }
    return ok;
}

} // namespace ostrel
