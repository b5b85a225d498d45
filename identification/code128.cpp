#include "identification/code128.h"

#include "identification/barcode_tables.h"

#include <array>
#include <cstdint>

namespace ostrel {

namespace {
enum TCodeSet { kSetA = 0, kSetB = 1, kSetC = 2 };

constexpr int kStartSymbol[] = {kCode128StartA, kCode128StartB, kCode128StartC};
constexpr int kCodeChangeSymbol[] = {kCode128CodeA, kCode128CodeB, kCode128CodeC};

struct TToken {
    TCodeSet Set;
    int Value;
};

// For every character 0 to 127: the lowest value from 0 to 99 holding it in
// set A or set B, set A winning when both do.
constexpr std::array<TToken, 128> MakeTokenByCharacter() {
    std::array<TToken, 128> tokens{};
    std::array<bool, 128> found{};
    for (int value = 0; value < 100; ++value) {
        const TCodePattern128& row = kCodePatterns128[value];
        for (auto [character, set] : {std::pair{row.CharacterA, kSetA}, {row.CharacterB, kSetB}}) {
            if (character >= 0 && !found[character]) {
                tokens[character] = {set, value};
                found[character] = true;
            }
        }
    }
    return tokens;
}

constexpr std::array<TToken, 128> kTokenByCharacter = MakeTokenByCharacter();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::vector<int> Code128Symbols(std::string_view text) {
    std::vector<TToken> tokens;
    for (size_t i = 0; i < text.size();) {
        if (i + 1 < text.size() && IsDigit(text[i]) && IsDigit(text[i + 1])) {
            tokens.push_back({kSetC, (text[i] - '0') * 10 + (text[i + 1] - '0')});
            i += 2;
            continue;
        }
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= kTokenByCharacter.size()) {
            return {};
        }
        tokens.push_back(kTokenByCharacter[byte]);
        ++i;
    }
    if (tokens.empty()) {
        return {};
    }

    std::vector<int> symbols{kStartSymbol[tokens.front().Set]};
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0 && tokens[i].Set != tokens[i - 1].Set) {
            symbols.push_back(kCodeChangeSymbol[tokens[i].Set]);
        }
        symbols.push_back(tokens[i].Value);
    }
    // Reduced as it goes, so no text is too long for the sum.
    uint64_t check = static_cast<uint64_t>(symbols.front());
    for (size_t position = 1; position < symbols.size(); ++position) {
        check = (check + static_cast<uint64_t>(symbols[position]) * (position % 103)) % 103;
    }
    symbols.push_back(static_cast<int>(check));
    symbols.push_back(kCode128Stop);
    return symbols;
}

std::string EncodeCode128(std::string_view text) {
    std::string pattern;
    for (int symbol : Code128Symbols(text)) {
        pattern += kCodePatterns128[symbol].Pattern;
    }
    return pattern;
}

} // namespace ostrel
