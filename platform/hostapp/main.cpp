// ostrel-host: the host application. Loads the station plug-in, shows its
// test station, and offers the portal sign-in, preferences and the station's
// processes. --screenshot FILE saves a picture of the main window once the
// station is shown and exits.
#include "platform/hostapp/cache_portal_sign_in.h"
#include "platform/hostapp/host_application.h"
#include "platform/hostapp/host_window.h"
#include "platform/hostapp/ini_options_store.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "ostrel-host: there is no display (DISPLAY and WAYLAND_DISPLAY are "
                             "not set); start it from a desktop session.\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("ostrel-host");

    QCommandLineParser parser;
    parser.setApplicationDescription("The Ostrel host application");
    parser.addHelpOption();
    QCommandLineOption portal("portal", "The portal address the sign-in dialog offers.", "address");
    QCommandLineOption screenshot("screenshot", "Save the main window as FILE and exit.", "file");
    QCommandLineOption libraries("library-folder", "Where the server libraries are.", "folder");
    QCommandLineOption demoAccounts(
        "demo-accounts",
        "A demonstration portal's passwords file; the sign-in dialog offers its operator.", "file");
    parser.addOptions({portal, screenshot, libraries, demoAccounts});
    parser.process(application);

    ostrel::THostOptions options;
    options.LibraryFolder =
        parser.isSet(libraries)
            ? parser.value(libraries)
            : QDir(QApplication::applicationDirPath() + "/../lib").absolutePath();
    options.OptionsFolder = ostrel::TIniOptionsStore::DefaultFolder();
    options.PortalAddress = parser.value(portal);
    options.DemoAccounts = parser.value(demoAccounts);

    ostrel::THostApplication host(options, std::make_unique<ostrel::TCachePortalSignIn>());
    try {
        host.Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrel-host: %s\n", e.what());
        return 1;
    }
    host.Window().resize(1520, 1280);
    host.Window().show();

    int status = 0;
    if (parser.isSet(screenshot)) {
        QTimer::singleShot(0, &application, [&] {
            QApplication::processEvents();
            if (!host.Window().grab().save(parser.value(screenshot))) {
                std::fprintf(stderr, "ostrel-host: cannot write %s\n",
                             qPrintable(parser.value(screenshot)));
                status = 1;
            }
            QApplication::quit();
        });
    }
    int result = QApplication::exec();
    host.Shutdown();
    return status != 0 ? status : result;
}
