// The three fixed barcode tables, built at compile time from their .def
// files and never changed: the Code 39 characters with their patterns, the
// Code 39 full-ASCII map, and the Code 128 symbols with their patterns.
#pragma once

#include <string_view>

namespace ostrel {

struct TCodePattern39 {
    int Value;
    char Character;
    std::string_view Pattern; // 12 modules
};

struct TCharMap39 {
    char Character;
    std::string_view Replacement; // one or two Code 39 characters
};

struct TCodePattern128 {
    int Value;
    int CharacterA;           // -1: none in set A
    int CharacterB;           // -1: none in set B
    std::string_view PairC;   // empty: none in set C
    std::string_view Pattern; // 11 modules, 13 for the stop symbol
};

inline constexpr TCodePattern39 kCodePatterns39[] = {
#define CODE39_PATTERN(value, character, modules) {value, character, modules},
#include "identification/code39_patterns.def"
#undef CODE39_PATTERN
};

inline constexpr TCharMap39 kCharMap39[] = {
#define CODE39_ASCII(character, replacement) {character, replacement},
#include "identification/code39_charmap.def"
#undef CODE39_ASCII
};

inline constexpr TCodePattern128 kCodePatterns128[] = {
#define CODE128_SYMBOL(value, characterA, characterB, pairC, modules)                              \
    {value, characterA, characterB, pairC, modules},
#include "identification/code128_patterns.def"
#undef CODE128_SYMBOL
};

inline constexpr char kCode39StartStop = '*';

inline constexpr int kCode128CodeC = 99;
inline constexpr int kCode128CodeB = 100;
inline constexpr int kCode128CodeA = 101;
inline constexpr int kCode128StartA = 103;
inline constexpr int kCode128StartB = 104;
inline constexpr int kCode128StartC = 105;
inline constexpr int kCode128Stop = 106;

} // namespace ostrel
