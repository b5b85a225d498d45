#include "platform/hostapp/ini_options_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace ostrel {

namespace {
// QSettings keeps its top-level keys in the INI section [General] and
// writes a group named "General" as [%General]; the section "General" is
// therefore the top level, so that the file shows a plain [General].
QString KeyOf(const QString& section, const QString& key) {
    return section == "General" ? key : section + "/" + key;
}
} // namespace

TIniOptionsStore::TIniOptionsStore(QString folder) : folder_(std::move(folder)) {}

QString TIniOptionsStore::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ostrel";
}

QString TIniOptionsStore::FileOf(const QString& serverName) const {
    if (serverName.isEmpty() || serverName.contains('/') || serverName.contains('\\') ||
        serverName.startsWith('.')) {
        throw std::invalid_argument("not a server name: " + serverName.toStdString());
    }
    return folder_ + "/" + serverName + ".ini";
}

int TIniOptionsStore::ReadInteger(const QString& serverName, const QString& section,
                                  const QString& key, int defaultValue) const {
    QSettings settings(FileOf(serverName), QSettings::IniFormat);
    bool ok = false;
    int value = settings.value(KeyOf(section, key)).toInt(&ok);
    return ok ? value : defaultValue;
}

void TIniOptionsStore::WriteInteger(const QString& serverName, const QString& section,
                                    const QString& key, int value) {
    Write(serverName, section, key, value);
}

QString TIniOptionsStore::ReadString(const QString& serverName, const QString& section,
                                     const QString& key, const QString& defaultValue) const {
    QSettings settings(FileOf(serverName), QSettings::IniFormat);
    return settings.value(KeyOf(section, key), defaultValue).toString();
}

void TIniOptionsStore::WriteString(const QString& serverName, const QString& section,
                                   const QString& key, const QString& value) {
    Write(serverName, section, key, value);
}

void TIniOptionsStore::Write(const QString& serverName, const QString& section, const QString& key,
                             const QVariant& value) {
    QSettings settings(FileOf(serverName), QSettings::IniFormat);
    settings.setValue(KeyOf(section, key), value);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw std::runtime_error("cannot write " + settings.fileName().toStdString());
    }
}

} // namespace ostrel
