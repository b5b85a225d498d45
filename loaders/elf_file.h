// 32-bit ELF files read from their section headers: the ".text" sections are
// copied into a memory image at their load addresses. Every multi-byte field
// is read most significant byte first, whatever the file's identification
// bytes say.
#pragma once

#include "loaders/elf_section.h"
#include "loaders/file_contents.h"
#include "loaders/memory_image.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class TElfFile {
public:
    explicit TElfFile(std::string fileName);

    // Reads the file whole and its section headers. A missing file gives
    // false without a box; a file without the ELF magic shows "<name> is not
    // an ELF file"; a section header or section contents outside the file, a
    // section header size below the 40 bytes of a header, or a file that
    // cannot be read show "<name> is not an valid ELF file". A file with no
    // section headers reads as one without sections.
    bool Load();
    // The same from bytes already in memory.
    bool LoadBytes(std::span<const uint8_t> bytes);

    // Copies every loadable section named ".text" (ignoring case) into the
    // image, lowest address first; SHT_NOBITS sections copy zeros. A section
    // that would reach past the image's end is refused whole: nothing of it is
    // written and it is listed in RefusedSections. Returns one more than the
    // highest address written, 0 when nothing was.
    uint32_t CopyTextSection(TMemoryImage image);

    const std::string& FileName() const { return fileName_; }
    // Sorted by load address, header order kept among equal addresses.
    const std::vector<std::unique_ptr<TSection>>& Sections() const { return sections_; }
    // The section names' string table: the one the ELF header's e_shstrndx
    // names when it is a string table, else the first string table in header
    // order; null when the file has none.
    const TSection* NameTable() const { return nameTable_; }
    const std::vector<const TSection*>& RefusedSections() const { return refusedSections_; }

private:
    bool ReadSections();
    void ShowInvalid() const;

    std::string fileName_;
    TFileContents contents_;
    std::vector<std::unique_ptr<TSection>> sections_;
    const TSection* nameTable_ = nullptr;
    std::vector<const TSection*> refusedSections_;
};

// Loads the ".text" sections of the ELF file at path into image. size
// receives the end of the highest section copied (0 when the file could not
// be read) and errorCount the number of refused sections, each reported in a
// box. When reading fails or a section was refused, a summary box names the
// file and the result is false.
bool LoadElfFile(const std::string& path, TMemoryImage image, uint32_t& size, uint32_t& errorCount);

} // namespace ostrel
