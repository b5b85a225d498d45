#include "loaders/hex_record.h"

#include "common/hex_digits.h"

namespace ostrel {

namespace {
// The value of the digits characters at position, up to the first non-digit
// or the end of the line.
inline uint32_t ReadField(std::string_view line, size_t position, size_t digits) {
    uint32_t value = 0;
    size_t end = position + digits < line.size() ? position + digits : line.size();
    for (size_t i = position; i < end; ++i) {
        uint8_t digit = HexDigitValue(line[i]);
        if (digit == kNotHexDigit) {
            break;
        }
        value = value << 4 | digit;
    }
    return value;
}

// Two hexadecimal digits wholly inside the line (digits are 0 to 15, the
// no-digit mark has every bit set); otherwise ReadField's rules.
inline uint8_t ReadByteField(std::string_view line, size_t position) {
    if (position + 2 <= line.size()) {
        uint8_t high = HexDigitValue(line[position]);
        uint8_t low = HexDigitValue(line[position + 1]);
        if ((high | low) <= 0x0F) {
            return static_cast<uint8_t>(high << 4 | low);
        }
    }
    return static_cast<uint8_t>(ReadField(line, position, 2));
}
} // namespace

bool THexRecord::Parse(std::string_view line) {
    if (line.size() > kMaxLineLength) {
        line = line.substr(0, kMaxLineLength);
    }
    Length = 0;
    Address = 0;
    RecordType = 5;
    Checksum = 0;
    if (line.size() <= 8 || line[0] != ':') {
        return false;
    }
    Length = ReadByteField(line, 1);
    Address = static_cast<uint16_t>(ReadField(line, 3, 4));
    RecordType = ReadByteField(line, 7);
    const unsigned head = Length + (Address >> 8) + (Address & 0xFF) + RecordType;

    // The usual line: every data byte and the checksum lie inside it. Decode
    // them in one go and look at the digits' validity once at the end.
    const size_t checksumAt = 9 + 2 * static_cast<size_t>(Length);
    if (checksumAt + 2 <= line.size()) {
        const auto* digits = reinterpret_cast<const unsigned char*>(line.data()) + 9;
        unsigned sum = head;
        uint8_t seen = 0;
        for (size_t i = 0; i < Length; ++i, digits += 2) {
            uint8_t high = kHexDigitValues[digits[0]];
            uint8_t low = kHexDigitValues[digits[1]];
            seen |= high | low;
            Data[i] = static_cast<uint8_t>(high << 4 | low);
            sum += Data[i];
        }
        uint8_t high = kHexDigitValues[digits[0]];
        uint8_t low = kHexDigitValues[digits[1]];
        seen |= high | low;
        if (seen <= 0x0F) {
            Checksum = static_cast<uint8_t>(high << 4 | low);
            return ((sum + Checksum) & 0xFF) == 0;
        }
    }

    // A field with a non-digit, or one past the line's end.
    unsigned sum = head;
    size_t position = 9;
    for (size_t i = 0; i < Length; ++i, position += 2) {
        Data[i] = ReadByteField(line, position);
        sum += Data[i];
    }
    Checksum = ReadByteField(line, position);
    return ((sum + Checksum) & 0xFF) == 0;
}

} // namespace ostrel
