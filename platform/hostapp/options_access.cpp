#include "platform/hostapp/options_access.h"

#include "common/com/guard.h"

namespace ostrel {

namespace {
QString ToQt(const WideString& text) {
    return QString::fromStdU16String(std::u16string(text.View()));
}
} // namespace

TOptionsReader::TOptionsReader(const TIniOptionsStore& store, QString serverName)
    : store_(store), serverName_(std::move(serverName)) {}

HResult TOptionsReader::ReadInteger(const WideString& section, const WideString& key,
                                    int32_t defaultValue, int32_t* value) {
    return GuardCall([&] {
        RequirePointer(value);
        *value = defaultValue;
        *value = store_.ReadInteger(serverName_, ToQt(section), ToQt(key), defaultValue);
    });
}

HResult TOptionsReader::ReadText(const WideString& section, const WideString& key,
                                 const WideString& defaultValue, WideString* value) {
    return GuardCall([&] {
        RequirePointer(value);
        *value = defaultValue;
        *value =
            WideString(store_.ReadString(serverName_, ToQt(section), ToQt(key), ToQt(defaultValue))
                           .toStdU16String());
    });
}

TOptionsWriter::TOptionsWriter(TIniOptionsStore& store, QString serverName)
    : store_(store), serverName_(std::move(serverName)) {}

HResult TOptionsWriter::WriteInteger(const WideString& section, const WideString& key,
                                     int32_t value) {
    return GuardCall([&] { store_.WriteInteger(serverName_, ToQt(section), ToQt(key), value); });
}

HResult TOptionsWriter::WriteText(const WideString& section, const WideString& key,
                                  const WideString& value) {
    return GuardCall(
        [&] { store_.WriteString(serverName_, ToQt(section), ToQt(key), ToQt(value)); });
}

} // namespace ostrel
