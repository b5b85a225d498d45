// Qt's print dialog as the printer settings dialog, on the offscreen
// platform against the private CUPS scheduler.
#include "identification/printer_setup.h"
#include "identification/qt_printer_settings_dialog.h"
#include "tests/identification/private_cups.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;

// Runs answer on the dialog once it is shown modally.
void WhenDialogShown(std::function<void(QPrintDialog&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST(QtPrinterSettingsDialogTest, ShowsThePrintersSettingsAndWritesTheConfirmedOnesBack) {
    TPrivateCups cups;
    TQtPrinterSettingsDialog settings;
    TPrinterSetup setup(QPrinterInfo::printerInfo("Brother_9500PC"));
    QString title;
    QString printerShown;
    WhenDialogShown([&](QPrintDialog& dialog) {
        title = dialog.windowTitle();
        printerShown = dialog.findChild<QComboBox*>("printers")->currentText();
        dialog.findChild<QSpinBox*>("copies")->setValue(3);
        dialog.grab().save(QString(OSTREL_BINARY_DIR) + "/printer-settings-dialog.png");
        dialog.accept();
    });
    EXPECT_TRUE(settings.Edit("Brother_9500PC", setup));
    EXPECT_EQ(title, "Brother_9500PC Properties");
    EXPECT_EQ(printerShown, "Brother_9500PC");
    EXPECT_EQ(setup.Printer().printerName(), "Brother_9500PC");
    EXPECT_EQ(setup.Printer().copyCount(), 3);
}

TEST(QtPrinterSettingsDialogTest, ACancelledDialogAnswersNoAndLeavesTheSetup) {
    TPrivateCups cups;
    TQtPrinterSettingsDialog settings;
    TPrinterSetup setup(QPrinterInfo::printerInfo("Brother_9500PC"));
    WhenDialogShown([](QPrintDialog& dialog) {
        dialog.findChild<QSpinBox*>("copies")->setValue(4);
        dialog.reject();
    });
    EXPECT_FALSE(settings.Edit("Brother_9500PC", setup));
    EXPECT_EQ(setup.Printer().copyCount(), 1);
}

} // namespace
} // namespace ostrel
