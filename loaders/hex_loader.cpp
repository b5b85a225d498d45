#include "loaders/hex_loader.h"

#include "common/services/services.h"
#include "loaders/file_contents.h"
#include "loaders/file_name.h"
#include "loaders/hex_record.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

THexLoader::THexLoader(std::string fileName, TMemoryImage image)
    : fileName_(std::move(fileName)), image_(image) {
    std::fill_n(image_.begin(), std::min(image_.size(), kMinimumImageCells), 0u);
}

bool THexLoader::Load() {
    errorCount_ = 0;
    highAddress_ = 0;
    TFileContents file;
    switch (file.Read(fileName_)) {
    case TFileContents::TStatus::Ok:
        return LoadText(file.Text());
    case TFileContents::TStatus::Missing:
        OperatorMessages().ShowError("File " + fileName_ + " Not Found");
        return false;
    case TFileContents::TStatus::Unreadable:
        OperatorMessages().ShowError("File " + fileName_ +
                                     " Cannot Be Read: " + std::strerror(file.ErrorNumber()));
        return false;
    }
    return false;
}

bool THexLoader::LoadText(std::string_view text) {
    errorCount_ = 0;
    highAddress_ = 0;
    // One record serves every line, so a line costs no fresh 256-byte buffer.
    THexRecord record;
    uint32_t addressBase = 0;
    uint32_t lineNumber = 0;
    size_t position = 0;
    const size_t length = text.size();
    while (position < length) {
        size_t end = position;
        while (end < length && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        std::string_view line = text.substr(position, end - position);
        ++lineNumber;
        if (end < length) {
            end += text[end] == '\r' && end + 1 < length && text[end + 1] == '\n' ? 2 : 1;
        }
        position = end;

        TLineResult result = LoadLine(line, record, addressBase);
        if (result == TLineResult::Loaded) {
            continue;
        }
        if (errorCount_++ == 0) {
            std::string message = "Hex File Error : Line " + std::to_string(lineNumber);
            if (result == TLineResult::BeyondImage) {
                message += " : Address Beyond Memory Image";
            }
            OperatorMessages().ShowError(message);
        }
    }
    return errorCount_ == 0;
}

THexLoader::TLineResult THexLoader::LoadLine(std::string_view line, THexRecord& record,
                                             uint32_t& addressBase) {
    if (!record.Parse(line)) {
        return TLineResult::Bad;
    }
    if (record.RecordType == kHexExtendedLinearAddressRecord) {
        addressBase = static_cast<uint32_t>(record.DataByteOrZero(0)) << 24 |
                      static_cast<uint32_t>(record.DataByteOrZero(1)) << 16;
    } else if (record.RecordType == kHexDataRecord && record.Length > 0) {
        uint64_t start = static_cast<uint64_t>(addressBase) + record.Address;
        uint64_t end = start + record.Length;
        if (end > AddressableCells(image_)) {
            return TLineResult::BeyondImage;
        }
        std::copy_n(record.Data.begin(), record.Length, image_.begin() + start);
        highAddress_ = std::max(highAddress_, static_cast<uint32_t>(end));
    }
    return TLineResult::Loaded;
}

bool LoadHexFile(const std::string& path, TMemoryImage image, uint32_t& size,
                 uint32_t& errorCount) {
    THexLoader loader(path, image);
    bool ok = loader.Load();
    if (!ok) {
        OperatorMessages().ShowError(
            "Errors Found When Loading Hex File: " + ExtractFileName(path) + "\r\r" +
            "     Lines With Errors: " + std::to_string(loader.ErrorCount()));
    }
    size = loader.HighAddress();
    errorCount = loader.ErrorCount();
    return ok;
}

} // namespace ostrel
