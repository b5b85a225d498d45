// The options reader and writer the host hands a plug-in: the INI store seen
// through one server name, integers and texts.
#pragma once

#include "api/host/options_store.h"
#include "common/com/com_object.h"
#include "platform/hostapp/ini_options_store.h"

#include <QString>

namespace ostrel {

class TOptionsReader : public TComObject<IOptionsReader, IOptionsTextReader> {
public:
    TOptionsReader(const TIniOptionsStore& store, QString serverName);
    HResult ReadInteger(const WideString& section, const WideString& key, int32_t defaultValue,
                        int32_t* value) override;
    HResult ReadText(const WideString& section, const WideString& key,
                     const WideString& defaultValue, WideString* value) override;

private:
    const TIniOptionsStore& store_;
    QString serverName_;
};

class TOptionsWriter : public TComObject<IOptionsWriter, IOptionsTextWriter> {
public:
    TOptionsWriter(TIniOptionsStore& store, QString serverName);
    HResult WriteInteger(const WideString& section, const WideString& key, int32_t value) override;
    HResult WriteText(const WideString& section, const WideString& key,
                      const WideString& value) override;

private:
    TIniOptionsStore& store_;
    QString serverName_;
};

} // namespace ostrel
