// The options reader and writer the host hands a plug-in: the INI store seen
// through one server name.
#pragma once

#include "api/host/options_store.h"
#include "common/com/com_object.h"
#include "platform/hostapp/ini_options_store.h"

#include <QString>

namespace ostrel {

class TOptionsReader : public TComObject<IOptionsReader> {
public:
    TOptionsReader(const TIniOptionsStore& store, QString serverName);
    HResult ReadInteger(const WideString& section, const WideString& key, int32_t defaultValue,
                        int32_t* value) override;

private:
    const TIniOptionsStore& store_;
    QString serverName_;
};

class TOptionsWriter : public TComObject<IOptionsWriter> {
public:
    TOptionsWriter(TIniOptionsStore& store, QString serverName);
    HResult WriteInteger(const WideString& section, const WideString& key, int32_t value) override;

private:
    TIniOptionsStore& store_;
    QString serverName_;
};

} // namespace ostrel
