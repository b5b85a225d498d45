// Intel HEX files into a memory image: data records and extended linear
// address records are used, every other record type is passed over.
#pragma once

#include "loaders/hex_record.h"
#include "loaders/memory_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

class THexLoader {
public:
    // Clears the first kMinimumImageCells cells of the image (all of it when
    // it is shorter).
    THexLoader(std::string fileName, TMemoryImage image);

    // Reads the file piece by piece and loads it. A missing file shows "File
    // <path> Not Found" and loads nothing. False when the file could not be
    // read or any line was refused.
    bool Load();

    // Loads text as the file's contents, line by line in file order (lines end
    // at LF, CR LF or CR). A line is refused when it does not parse or when
    // its data would reach past the image's end; a refused line writes
    // nothing, adds 1 to ErrorCount, and the first refused line of the text
    // shows an error box with its number. Good lines load all the same.
    bool LoadText(std::string_view text);

    const std::string& FileName() const { return fileName_; }
    TMemoryImage Image() const { return image_; }
    // One more than the highest address written so far.
    uint32_t HighAddress() const { return highAddress_; }
    uint32_t ErrorCount() const { return errorCount_; }

private:
    enum class TLineResult { Loaded, Bad, BeyondImage };

    // What carries over from one line to the next.
    struct TLoadState {
        THexRecord Record; // reused, so a line costs no fresh 256-byte buffer
        uint32_t AddressBase = 0;
        uint32_t LineNumber = 0;
    };

    void Reset();
    // Loads the lines of text whose end is known and returns the number of
    // bytes they took. With atEnd, whatever follows the last line end is a
    // line too and all of text is taken.
    size_t LoadLines(std::string_view text, bool atEnd, TLoadState& state);
    TLineResult LoadLine(std::string_view line, TLoadState& state);

    std::string fileName_;
    TMemoryImage image_;
    uint32_t highAddress_ = 0;
    uint32_t errorCount_ = 0;
};

// Loads the HEX file at path into image. size receives the loader's
// HighAddress and errorCount its ErrorCount in every case. When loading
// fails, a summary box names the file and the number of refused lines.
bool LoadHexFile(const std::string& path, TMemoryImage image, uint32_t& size, uint32_t& errorCount);

} // namespace ostrel
