// Screenshots of the forms under test, saved into the build folder's
// "screenshots" folder for a person to look at.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace ostrel::testing {

// The path of the saved picture; empty when it could not be written.
inline QString SaveScreenshot(QWidget& widget, const QString& name) {
    QDir folder(QStringLiteral(OSTREL_BINARY_DIR "/screenshots"));
    folder.mkpath(".");
    QString path = folder.filePath(name + ".png");
    return widget.grab().save(path) ? path : QString();
}

} // namespace ostrel::testing
