// The class info reader's oracle: an answer read while it arrives must give
// the records that reading the whole answer as one element tree gives, and
// be refused exactly when the tree refuses it. Shared by the reader's tests
// and its fuzz target.
#pragma once

#include "platform/portal/cache/class_info_stream.h"
#include "platform/portal/protocol/record_xml.h"
#include "records/portal_service_error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::testing {

inline constexpr int kClassInfoMaxDepth = 32;

// The answer read as one element tree, rendered; nothing when it is refused.
inline std::optional<std::string> ReadClassInfoWhole(const std::string& text) {
    try {
        auto info = NewRecord<TEPM_ClassInfo>();
        ReadRecordXml(text, info.As<IPortalObject>().Get(), kClassInfoMaxDepth);
        return RecordToXml(info.As<IPortalObject>().Get());
    } catch (const EPortalServiceError&) {
        return std::nullopt;
    }
}

struct TStreamedClassInfo {
    // The records read, rendered; nothing when the answer is refused.
    std::optional<std::string> Rendered;
    // The answer as the reader kept it (when it was read).
    std::string KeptText;
};

// The answer read in pieces of pieceSize bytes, with room for all of it made
// first or not.
inline TStreamedClassInfo ReadClassInfoStreamed(const std::string& text, size_t pieceSize,
                                                bool reserve) {
    try {
        TClassInfoStreamReader reader(kClassInfoMaxDepth);
        if (reserve) {
            reader.Reserve(text.size());
        }
        for (size_t at = 0; at < text.size(); at += pieceSize) {
            reader.Append(std::string_view(text).substr(at, pieceSize));
        }
        ComPtr<IEPM_ClassInfo> info = reader.Finish();
        return {RecordToXml(info.As<IPortalObject>().Get()), reader.TakeText()};
    } catch (const EPortalServiceError&) {
        return {};
    }
}

} // namespace ostrel::testing
