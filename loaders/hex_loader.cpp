#include "loaders/hex_loader.h"

#include "common/file_descriptor.h"
#include "common/services/services.h"
#include "loaders/file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace ostrel {

namespace {
// The file is read in pieces of this size into one buffer that is used over
// and over: it stays in the processor's caches, and no memory the size of
// the file has to be allocated and faulted in.
constexpr size_t kPieceSize = 1 << 20;

} // namespace

THexLoader::THexLoader(std::string fileName, TMemoryImage image)
    : fileName_(std::move(fileName)), image_(image) {
    std::fill_n(image_.begin(), std::min(image_.size(), kMinimumImageCells), 0u);
}

void THexLoader::Reset() {
    errorCount_ = 0;
    highAddress_ = 0;
}

bool THexLoader::Load() {
    Reset();
    TFileDescriptor file(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            OperatorMessages().ShowError("File " + fileName_ + " Not Found");
        } else {
            OperatorMessages().ShowError("File " + fileName_ +
                                         " Cannot Be Read: " + std::strerror(errno));
        }
        return false;
    }
    TLoadState state;
    size_t capacity = kPieceSize;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    size_t held = 0;
    for (;;) {
        if (held == capacity) {
            // One line longer than the buffer: make room for the rest of it.
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(bigger.get(), buffer.get(), held);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        ssize_t got = ::read(file.Get(), buffer.get() + held, capacity - held);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            OperatorMessages().ShowError("File " + fileName_ +
                                         " Cannot Be Read: " + std::strerror(errno));
            return false;
        }
        held += static_cast<size_t>(got);
        const bool atEnd = got == 0;
        size_t used = LoadLines(std::string_view(buffer.get(), held), atEnd, state);
        std::memmove(buffer.get(), buffer.get() + used, held - used);
        held -= used;
        if (atEnd) {
            return errorCount_ == 0;
        }
    }
}

bool THexLoader::LoadText(std::string_view text) {
    Reset();
    TLoadState state;
    LoadLines(text, /*atEnd=*/true, state);
    return errorCount_ == 0;
}

size_t THexLoader::LoadLines(std::string_view text, bool atEnd, TLoadState& state) {
    const char* const first = text.data();
    const size_t length = text.size();
    size_t position = 0;
    // Where the next LF is (length when there is none); searched again only
    // once passed, so a file without LF is not searched over and over.
    size_t lineFeed = 0;
    bool lineFeedKnown = false;
    while (position < length) {
        if (!lineFeedKnown || lineFeed < position) {
            lineFeedKnown = true;
            const void* found = std::memchr(first + position, '\n', length - position);
            lineFeed =
                found ? static_cast<size_t>(static_cast<const char*>(found) - first) : length;
        }
        // A CR before it ends the line: CR LF, or a CR on its own.
        const void* carriageReturn = std::memchr(first + position, '\r', lineFeed - position);
        const size_t end =
            carriageReturn ? static_cast<size_t>(static_cast<const char*>(carriageReturn) - first)
                           : lineFeed;
        size_t next = end;
        if (end < length && text[end] == '\n') {
            next = end + 1;
        } else if (end + 1 < length) {
            next = end + (text[end + 1] == '\n' ? 2 : 1);
        } else if (atEnd) {
            next = length;
        } else {
            // The line's end, or whether a CR is followed by LF, is in the
            // next piece.
            break;
        }
        std::string_view line = text.substr(position, end - position);
        position = next;
        ++state.LineNumber;
        TLineResult result = LoadLine(line, state);
        if (result != TLineResult::Loaded && errorCount_++ == 0) {
            std::string message = "Hex File Error : Line " + std::to_string(state.LineNumber);
            if (result == TLineResult::BeyondImage) {
                message += " : Address Beyond Memory Image";
            }
            OperatorMessages().ShowError(message);
        }
    }
    return position;
}

THexLoader::TLineResult THexLoader::LoadLine(std::string_view line, TLoadState& state) {
    THexRecord& record = state.Record;
    if (!record.Parse(line)) {
        return TLineResult::Bad;
    }
    if (record.RecordType == kHexExtendedLinearAddressRecord) {
        state.AddressBase = static_cast<uint32_t>(record.DataByteOrZero(0)) << 24 |
                            static_cast<uint32_t>(record.DataByteOrZero(1)) << 16;
    } else if (record.RecordType == kHexDataRecord && record.Length > 0) {
        uint64_t start = static_cast<uint64_t>(state.AddressBase) + record.Address;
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
