#include "identification/code39.h"

#include "identification/barcode_tables.h"

#include <array>

namespace ostrel {

namespace {
// Pattern of each Code 39 character by its byte; empty for bytes that are no
// Code 39 character.
constexpr std::array<std::string_view, 128> MakePatternByCharacter() {
    std::array<std::string_view, 128> patterns{};
    for (const TCodePattern39& row : kCodePatterns39) {
        patterns[static_cast<unsigned char>(row.Character)] = row.Pattern;
    }
    return patterns;
}

constexpr std::array<std::string_view, 128> kPatternByCharacter = MakePatternByCharacter();
} // namespace

std::string Code39Characters(std::string_view text) {
    std::string characters;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < std::size(kCharMap39)) {
            characters += kCharMap39[byte].Replacement;
        }
    }
    if (characters.empty()) {
        return characters;
    }
    if (characters.front() != kCode39StartStop) {
        characters.insert(characters.begin(), kCode39StartStop);
    }
    if (characters.back() != kCode39StartStop) {
        characters += kCode39StartStop;
    }
    return characters;
}

std::string EncodeCode39(std::string_view text) {
    std::string pattern;
    for (char c : Code39Characters(text)) {
        if (!pattern.empty()) {
            pattern += '0';
        }
        pattern += kPatternByCharacter[static_cast<unsigned char>(c)];
    }
    return pattern;
}

} // namespace ostrel
