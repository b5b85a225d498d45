// Text forms shared by the production controller and the identification
// dialogs: batch and vendor names, batch numbers, the Index order of stages and elements.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// "AB-" and the number padded with zeros to seven digits; longer numbers
// unpadded.
std::string BatchName(int64_t number);
// "VN-" and the number, padded the same way.
std::string VendorName(int64_t number);
// The run of decimal digits at the end of a batch name (taken as at most 255
// characters) as a number; 0 when the name does not end in a digit or the
// digits do not fit.
int32_t BatchNumberOfName(std::string_view instanceName);

// A hexadecimal text: an optional "0X" prefix in either letter case, then
// the digits 0 to 9 and letters A to F in either case. An empty text, or one
// holding any other character, is 0. Digits past 64 bits push the high ones
// out.
uint64_t HexTextValue(std::string_view text);
// The batch number of a scanned board. Boards of the older models all carry
// batch number 1; for those the board type text (compared without regard to
// case) gives the real one. Every other number, and a type not listed,
// stays as it is.
int64_t BoardModelBatchNumber(std::string_view boardType, int64_t batchNumber);

// The Index text read as a decimal integer; 0 when it is not one.
int32_t IndexKey(const WideString& index);

// Orders entries ascending by key with the exchange rule of the definition
// screens: for each position i, every later position j (in order) whose key
// is smaller than the key at i is swapped into i. Entries with equal keys end
// in the order this rule produces, which the screens show.
template <class T, class Key> void ExchangeSort(std::vector<T>& entries, Key&& keyOf) {
    std::vector<int32_t> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        keys.push_back(keyOf(entry));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t j = i; j < entries.size(); ++j) {
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(entries[i], entries[j]);
            }
        }
    }
}

// Sorts records that have GetIndex by their Index text.
template <class I> void SortByIndex(std::vector<ComPtr<I>>& records) {
    ExchangeSort(records, [](const ComPtr<I>& record) {
        WideString index;
        record->GetIndex(&index);
        return IndexKey(index);
    });
}

} // namespace ostrel
