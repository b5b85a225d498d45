// The class info read while it arrives against the same answer read as one
// element tree: both must give the same records, or both refuse the text.
// The first byte chooses how the answer is cut into pieces (its low seven
// bits the piece size, 0 for one piece) and whether room for the whole
// answer is made first (its high bit); the rest is the answer.
#include "tests/platform/portal/class_info_oracle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ostrel::testing;
    if (size == 0) {
        return 0;
    }
    const bool reserve = (data[0] & 0x80) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t pieceSize = (data[0] & 0x7F) != 0 ? data[0] & 0x7F : text.size() + 1;
    TStreamedClassInfo streamed = ReadClassInfoStreamed(text, pieceSize, reserve);
    if (streamed.Rendered != ReadClassInfoWhole(text) ||
        (streamed.Rendered && streamed.KeptText != text)) {
        std::abort();
    }
    return 0;
}
