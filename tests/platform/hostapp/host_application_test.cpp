// The host application in process: options written through the plug-in's
// preferences page survive a restart, texts among the options reach the
// plug-in's settings, processes run through the menu's path, start-up
// messages reach the Messages panel.
#include "common/services/services.h"
#include "common/testing/fake_services.h"
#include "platform/hostapp/host_application.h"
#include "platform/hostapp/host_window.h"
#include "platform/hostapp/ini_options_store.h"
#include "platform/hostapp/messages_panel.h"
#include "platform/hostapp/preferences_dialog.h"
#include "platform/hostapp/server_library.h"
#include "platform/hostapp/server_modules.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

THostOptions OptionsIn(const QString& folder) {
    THostOptions options;
    options.LibraryFolder = OSTREL_BINARY_DIR "/lib";
    options.OptionsFolder = folder;
    return options;
}

int32_t ReadVendorId(IClient* client, int32_t defaultValue) {
    ComPtr<IOptionsReader> reader;
    EXPECT_EQ(client->GetOptionsReader(u"Ostrel", 0, reader.Out()), S_OK);
    int32_t value = 0;
    EXPECT_EQ(reader->ReadInteger(u"General", u"VendorId", defaultValue, &value), S_OK);
    return value;
}

TEST(HostApplicationTest, OptionsWrittenThroughThePageSurviveARestart) {
    QTemporaryDir folder;
    {
        THostApplication host(OptionsIn(folder.path()), nullptr);
        host.Start();
        EXPECT_EQ(ReadVendorId(host.Client(), 99), 99) << "nothing stored yet";
        TPreferencesDialog dialog(host.Modules().All(), &host.Window());
        ASSERT_EQ(dialog.PageCount(), 1);
        auto* edit = dialog.findChild<QLineEdit*>("Edit_VendorId");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), "1");
        dialog.SaveAll();
        host.Shutdown();
    }
    QFile file(folder.filePath("Ostrel.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[General]\nVendorId=1")) << text.toStdString();

    THostApplication restarted(OptionsIn(folder.path()), nullptr);
    restarted.Start();
    EXPECT_EQ(ReadVendorId(restarted.Client(), 99), 1);
}

// Texts kept beside the integers (the record page base) reach the plug-in's
// settings through the host's options, while the plug-in is loaded.
TEST(HostApplicationTest, TextOptionsReachThePlugInsSettings) {
    QTemporaryDir folder;
    THostApplication host(OptionsIn(folder.path()), nullptr);
    ComPtr<IOptionsWriter> writer;
    ASSERT_EQ(host.Client()->GetOptionsWriter(u"Ostrel", writer.Out()), S_OK);
    auto texts = writer.As<IOptionsTextWriter>();
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->WriteText(u"General", u"RecordPageBase", u"http://records.example/"), S_OK);
    host.Start();
    EXPECT_EQ(Settings().ReadString("Ostrel", "General", "RecordPageBase", "-"),
              "http://records.example/");
    EXPECT_EQ(Settings().ReadString("Ostrel", "General", "Missing", "-"), "-");
    host.Shutdown();
    EXPECT_EQ(Settings().ReadString("Ostrel", "General", "RecordPageBase", "-"), "-")
        << "the plug-in's settings went with its module";
    TIniOptionsStore store(folder.path());
    EXPECT_EQ(store.ReadString("Ostrel", "General", "RecordPageBase", "").toStdString(),
              "http://records.example/");
}

TEST(HostApplicationTest, StartShowsTheStationAndShutdownDestroysItsDocument) {
    QTemporaryDir folder;
    THostApplication host(OptionsIn(folder.path()), nullptr);
    host.Start();
    ASSERT_NE(host.Document(), nullptr);
    EXPECT_EQ(host.Window().windowTitle().toStdString(), "EPM Test Station - Ostrel");
    EXPECT_NE(host.Window().ViewArea()->findChild<QWidget*>("TProductionTestForm"), nullptr);
    EXPECT_TRUE(host.Window().MessagesPanel()->Output()->toPlainText().contains(
        "Creating Production-Test View"));
    EXPECT_EQ(host.Window().StatusPanelText(0).toStdString(), "Not signed in");

    ComPtr<IServerModule> plugin = host.Modules().Find("OSTREL");
    ASSERT_TRUE(plugin);
    host.Shutdown();
    int32_t count = -1;
    EXPECT_EQ(plugin->GetDocumentCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(host.Document(), nullptr);
    EXPECT_EQ(host.Window().ViewArea()->findChild<QWidget*>("TProductionTestForm"), nullptr);
}

TEST(HostApplicationTest, RunProcessReachesTheNamedServer) {
    QTemporaryDir folder;
    THostApplication host(OptionsIn(folder.path()), nullptr);
    host.Start();
    std::vector<QString> captions;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            captions.push_back(modal->windowTitle());
            modal->close();
        }
    });
    closer.start(0);
    EXPECT_EQ(host.Client()->RunProcess(u"Ostrel:Configure", u"", 0, 0), S_OK);
    EXPECT_EQ(captions, std::vector<QString>{"Registered Board Information"});
    EXPECT_EQ(host.Client()->RunProcess(u"Configure", u"", 0, 0), E_UNEXPECTED);

    testing::FakeOperatorMessages messages;
    TScopedServices quiet({.Messages = &messages});
    int32_t loaded = -1;
    EXPECT_EQ(host.Client()->LoadServer(u"NoSuchServer", &loaded), S_OK);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(host.Client()->LoadServer(u"ostrel", &loaded), S_OK);
    EXPECT_EQ(loaded, 1);
}

TEST(HostApplicationTest, ServerLibrariesAreNamedInLowerCase) {
    EXPECT_EQ(TServerLibrary::FileName("Ostrel"), "libostrel.so");
    EXPECT_EQ(TServerLibrary::FileName("KorvidManager"), "libkorvidmanager.so");
    EXPECT_THROW(TServerLibrary::Load(OSTREL_BINARY_DIR "/lib", "NoSuchServer"),
                 std::runtime_error);
}

TEST(HostApplicationTest, OptionsStoreKeepsOneFilePerServer) {
    QTemporaryDir folder;
    TIniOptionsStore store(folder.path());
    EXPECT_EQ(store.ReadInteger("Ostrel", "General", "VendorId", 5), 5);
    store.WriteInteger("Ostrel", "General", "VendorId", 3);
    store.WriteString("Ostrel", "Records", "BaseAddress", "https://portal.example/records/");
    TIniOptionsStore reopened(folder.path());
    EXPECT_EQ(reopened.ReadInteger("Ostrel", "General", "VendorId", 5), 3);
    EXPECT_EQ(reopened.ReadString("Ostrel", "Records", "BaseAddress", "").toStdString(),
              "https://portal.example/records/");
    EXPECT_EQ(reopened.ReadInteger("Other", "General", "VendorId", 5), 5);
    for (const char* bad : {"", "../escape", "a/b", ".hidden"}) {
        EXPECT_THROW(store.FileOf(bad), std::invalid_argument) << bad;
    }
}

} // namespace
} // namespace ostrel
