// Code 128 with automatic choice of code sets A, B and C and the check
// symbol.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The symbol values of the text: the start symbol of the first token's set,
// then for every token a code change symbol where its set differs from the
// previous token's and its own value, then the check symbol and the stop
// symbol. Tokens are taken from left to right: two digits form a set C pair;
// otherwise one character takes the lowest value whose set A or set B
// character it is, set A first. Empty for an empty text and for a text with a
// byte above 127, which no code set holds: such a text is refused whole
// rather than printed as a different one.
std::vector<int> Code128Symbols(std::string_view text);

// The joined module patterns of Code128Symbols ("1" bar, "0" space).
std::string EncodeCode128(std::string_view text);

} // namespace ostrel
