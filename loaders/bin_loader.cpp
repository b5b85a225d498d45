#include "loaders/bin_loader.h"

#include "common/services/services.h"
#include "loaders/file_name.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace ostrel {

namespace {
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Copies the file into the image up to its end; false when a read fails or
// the file has more bytes than the image has cells (the bytes that fit are
// kept).
bool CopyFile(std::FILE* file, TMemoryImage image, uint32_t& size) {
    const uint64_t room = AddressableCells(image);
    unsigned char block[65536];
    uint64_t copied = 0;
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, file);
        size_t fitting = static_cast<size_t>(std::min<uint64_t>(got, room - copied));
        std::copy_n(block, fitting, image.begin() + static_cast<std::ptrdiff_t>(copied));
        copied += fitting;
        size = static_cast<uint32_t>(copied);
        if (fitting != got) {
            return false;
        }
        if (got < sizeof block) {
            return !std::ferror(file);
        }
    }
}
} // namespace

bool LoadBinFile(const std::string& path, TMemoryImage image, uint32_t& size,
                 uint32_t& errorCount) {
    size = 0;
    errorCount = 0;
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file && (errno == ENOENT || errno == ENOTDIR)) {
        return false;
    }
    if (!file || !CopyFile(file.get(), image, size)) {
        errorCount = 1;
        OperatorMessages().ShowError(
            "Errors Found When Loading Bin File: " + ExtractFileName(path) + "\r\r" +
            "    Number of Errors: " + std::to_string(errorCount));
    }
    return errorCount == 0;
}

} // namespace ostrel
