// Code 39 full ASCII against zint's extended Code 39, module for module.
#include "common/hex_digits.h"
#include "identification/code39.h"
#include "tests/loaders/peer_tool.h"
#include "tests/support/scratch_folder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::testing;

// zint --dump prints the modules as hexadecimal digits, four modules each,
// padded with spaces at the end; both symbols end with a bar.
std::string ModulesFromDump(const std::string& dump) {
    std::string modules;
    for (char c : dump) {
        uint8_t value = HexDigitValue(c);
        for (int bit = 3; value != kNotHexDigit && bit >= 0; --bit) {
            modules += (value >> bit & 1) ? '1' : '0';
        }
    }
    return modules.substr(0, modules.find_last_of('1') + 1);
}

// zint's escape form of every byte of text.
std::string Escaped(const std::string& text) {
    std::string escaped;
    char code[5];
    for (char c : text) {
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
        escaped += code;
    }
    return escaped;
}

TEST(Code39PeerTest, SameModulesAsZintExtendedCode39) {
    std::vector<std::string> texts = {"U12345678", "hello", "Board No. 7/B", "0123456789"};
    // Every ASCII character, in pieces short enough for zint.
    for (int first = 0; first < 128; first += 16) {
        std::string piece;
        for (int c = first; c < first + 16; ++c) {
            piece += static_cast<char>(c);
        }
        texts.push_back(piece);
    }
    TScratchFolder folder;
    for (const std::string& text : texts) {
        SCOPED_TRACE(Escaped(text));
        const std::string dumpPath = folder.PathOf("dump.txt");
        ASSERT_TRUE(RunPeer("zint -b 9 --esc --dump -d '" + Escaped(text) + "' >" + dumpPath));
        EXPECT_EQ(EncodeCode39(text), ModulesFromDump(TScratchFolder::Read(dumpPath)));
    }
}

} // namespace
} // namespace ostrel
