// TIniOptionsStore: the host's options store, one INI file per server name
// ("<folder>/<server>.ini", sections as INI groups), so that values survive
// restarts. The default folder is "Ostrel" in the user's XDG configuration
// folder.
#pragma once

#include <QString>
#include <QVariant>

namespace ostrel {

class TIniOptionsStore {
public:
    explicit TIniOptionsStore(QString folder);
    static QString DefaultFolder();

    const QString& Folder() const { return folder_; }
    // The server's INI file. Throws std::invalid_argument for a server name
    // that is empty or holds a path separator.
    QString FileOf(const QString& serverName) const;
    // defaultValue when the key is absent or not an integer.
    int ReadInteger(const QString& serverName, const QString& section, const QString& key,
                    int defaultValue) const;
    // Written to the file at once. Throws std::runtime_error when the file
    // cannot be written.
    void WriteInteger(const QString& serverName, const QString& section, const QString& key,
                      int value);
    QString ReadString(const QString& serverName, const QString& section, const QString& key,
                       const QString& defaultValue) const;
    void WriteString(const QString& serverName, const QString& section, const QString& key,
                     const QString& value);

private:
    void Write(const QString& serverName, const QString& section, const QString& key,
               const QVariant& value);
    QString folder_;
};

} // namespace ostrel
