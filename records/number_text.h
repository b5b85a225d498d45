// Text forms of numbers as records write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// Fixed-point currency: the value times 10,000.
struct TCurrency {
    int64_t Scaled = 0;
    friend bool operator==(const TCurrency&, const TCurrency&) = default;
};

// The general number format: up to 15 significant digits without trailing
// zeros; exponent form ("1.17E38", "-1E-7") for exponents of 15 and above or
// below -5; the given decimal separator.
std::string FloatToText(double value, char decimalSeparator);
// A number in that format (sign, digits, separator, exponent; surrounding
// blanks allowed). False for anything else.
bool TextToFloat(std::string_view text, char decimalSeparator, double& value);

// Optional sign and decimal digits only, within range.
bool TextToInt32(std::string_view text, int32_t& value);
bool TextToInt64(std::string_view text, int64_t& value);

// "-12.5" style: the shortest form with up to four decimals.
std::string CurrencyToText(TCurrency value, char decimalSeparator);
bool TextToCurrency(std::string_view text, char decimalSeparator, TCurrency& value);

} // namespace ostrel
