// The plug-in's module and document, driven through the headless harness
// exactly as the host drives them.
#include "api/host/entry_points.h"
#include "api/host/notification_objects.h"
#include "common/services/services.h"
#include "common/testing/fake_services.h"
#include "tests/harness/harness_host.h"
#include "tests/plugin/recording_objects.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace ostrel::testing {
namespace {

// services is declared before host, so the fake services exist before the host starts and outlive
// it.
class OstrelModuleTest : public ::testing::Test {
protected:
    // The count starts at -1, so a call that writes nothing shows up as a wrong value next to the
    // failed status check.
    int32_t DocumentCount() {
        int32_t count = -1;
        EXPECT_EQ(host.Module()->GetDocumentCount(&count), S_OK);
        return count;
    }
    int32_t ViewCount(IServerDocument* document) {
        int32_t count = -1;
        EXPECT_EQ(document->GetViewCount(&count), S_OK);
        return count;
    }
    // The document's first view and the form it shows.
    std::pair<ComPtr<IServerView>, QWidget*> FirstView(IServerDocument* document) {
        ComPtr<IServerView> view;
        TWindowHandle handle = nullptr;
        EXPECT_EQ(document->GetView(0, view.Out()), S_OK);
        EXPECT_TRUE(view && Succeeded(view->GetWindowHandle(&handle)));
        return {view, static_cast<QWidget*>(handle)};
    }
    ComPtr<TRecordingNotification> Recording(int32_t code, ComPtr<IServerDocument> document) {
        // The notification records which interfaces it is queried for, so tests can tell how far
        // the module passed it on.
        return ComPtr<TRecordingNotification>(new TRecordingNotification(code, document));
    }

    FakeServices services;
    THarnessHost host;
};

TEST_F(OstrelModuleTest, ServerFactoryCreatesTheOstrelModule) {
    WideString name;
    EXPECT_EQ(host.Module()->GetModuleName(&name), S_OK);
    EXPECT_EQ(name.ToUtf8(), "Ostrel");

    ComPtr<IClient> client;
    EXPECT_EQ(host.Module()->GetClient(client.Out()), S_OK);
    EXPECT_EQ(client.Get(), static_cast<IClient*>(&host.Client()));

    void* handle = nullptr;
    ASSERT_EQ(host.Module()->GetModuleHandle(&handle), S_OK);
    // The module's shared-object handle lets dlsym find the exported factory by name. Called with
    // a null second argument, the factory answers E_POINTER.
    auto factory = reinterpret_cast<TServerFactory>(dlsym(handle, kServerFactoryName));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory(&host.Client(), nullptr), E_POINTER);
}

TEST_F(OstrelModuleTest, TwoCreateRequestsGiveOneDocumentAndOneView) {
    // StartupMessages is static and persists across tests, so only its growth is checked: two
    // create calls add one message.
    size_t messagesBefore = THarnessHost::StartupMessages().size();
    ComPtr<IServerDocument> first = host.CreateDocument();
    ComPtr<IServerDocument> second = host.CreateDocument();

    EXPECT_EQ(first, second);
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(ViewCount(first.Get()), 1);
    ASSERT_EQ(THarnessHost::StartupMessages().size(), messagesBefore + 1);
    EXPECT_EQ(THarnessHost::StartupMessages().back(), u"Creating Production-Test View");

    ComPtr<IServerView> view;
    ASSERT_EQ(first->GetViewByName(u"oSTREL", view.Out()), S_OK);
    ASSERT_TRUE(view);
    WideString caption;
    EXPECT_EQ(view->GetCaption(&caption), S_OK);
    EXPECT_EQ(caption.ToUtf8(), "EPM Test Station");
    ComPtr<IServerView> none;
    // An unknown view name is still S_OK, but with no view.
    EXPECT_EQ(first->GetViewByName(u"Other", none.Out()), S_OK);
    EXPECT_FALSE(none);
}

TEST_F(OstrelModuleTest, CreateWithFlagAppendsWhatItReturnsWithoutStartupMessage) {
    size_t messagesBefore = THarnessHost::StartupMessages().size();
    ComPtr<IServerDocument> first;
    ComPtr<IServerDocument> second;
    // With flag 1, both calls return the same document, yet the count reaches 2 and no startup
    // message is added.
    ASSERT_EQ(host.Module()->CreateDocumentWithFlag(u"Kind", u"File", 1, first.Out()), S_OK);
    ASSERT_EQ(host.Module()->CreateDocumentWithFlag(u"Kind", u"File", 1, second.Out()), S_OK);

    EXPECT_EQ(first, second);
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(THarnessHost::StartupMessages().size(), messagesBefore);
}

TEST_F(OstrelModuleTest, CodeEightForAnotherFileChangesNothingAndStillReachesTheForm) {
    ComPtr<IServerDocument> document = host.CreateDocument(u"Station.A");
    auto notification = Recording(kDocumentDestroyed, TNamedDocument::Make(u"Station.B"));
    // A destroy notification naming another file is still queried down to ISystemNotification, so
    // the form received it. The held document stays and is returned for any later name.
    EXPECT_EQ(host.Notify(notification.Get()), S_OK);

    EXPECT_TRUE(notification->WasAskedFor(IDocumentNotification::IID));
    EXPECT_TRUE(notification->WasAskedFor(ISystemNotification::IID)) << "the form never saw it";
    EXPECT_EQ(host.CreateDocument(u"Station.C"), document);
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(OstrelModuleTest, CodeEightForTheHeldDocumentLetsTheNextRequestMakeANewOne) {
    ComPtr<IServerDocument> document = host.CreateDocument(u"Station.Doc");
    // After DestroyDocument the count is 0. The notification then clears the held document, so the
    // next create makes a new one.
    ASSERT_EQ(host.Module()->DestroyDocument(document.Get()), S_OK);
    EXPECT_EQ(DocumentCount(), 0);

    // The file name is compared without regard to case.
    auto notification = Recording(kDocumentDestroyed, TNamedDocument::Make(u"STATION.DOC"));
    EXPECT_EQ(host.Notify(notification.Get()), S_OK);
    EXPECT_TRUE(notification->WasAskedFor(ISystemNotification::IID));

    ComPtr<IServerDocument> next = host.CreateDocument(u"Station.Doc");
    ASSERT_TRUE(next);
    EXPECT_NE(next, document);
    EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(OstrelModuleTest, CodeEightWhileTheDocumentIsListedLeavesCreateWithNone) {
    host.CreateDocument(u"Station.Doc");
    auto notification = Recording(kDocumentDestroyed, TNamedDocument::Make(u"Station.Doc"));
    // Without a DestroyDocument first, the notification still drops the held document, and the
    // next create answers S_OK with none.
    EXPECT_EQ(host.Notify(notification.Get()), S_OK);

    ComPtr<IServerDocument> held;
    EXPECT_EQ(host.Module()->CreateDocument(u"ProductionTest", u"Station.Doc", held.Out()), S_OK);
    EXPECT_FALSE(held);
}

TEST_F(OstrelModuleTest, NotificationWithoutDocumentIsDropped) {
    // With a null document, the notification is never queried.
    auto notification = Recording(kDocumentDestroyed, nullptr);
    EXPECT_EQ(host.Notify(notification.Get()), S_OK);
    EXPECT_TRUE(notification->Queried.empty());
}

TEST_F(OstrelModuleTest, DocumentWatchesItsFileWhileItLives) {
    QTemporaryDir folder;
    QString path = folder.filePath("station.lock");
    // Creates the lock file so that the document has a real file to watch.
    int fd = ::open(path.toUtf8().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);

    ComPtr<IServerDocument> document = host.CreateDocument(path.toStdU16String());
    // Creating the document registers one periodic call, every 10000 ms with flags 1. Firing it
    // adds a notification only when the file's lock state changed.
    ASSERT_EQ(host.Client().PeriodicCalls.size(), 1u);
    auto [id, call] = *host.Client().PeriodicCalls.begin();
    EXPECT_EQ(call.IntervalMs, 10000);
    EXPECT_EQ(call.Flags, 1);

    size_t before = host.Client().Notifications.size();
    EXPECT_EQ(host.Client().FirePeriodicCall(id), S_OK);
    EXPECT_EQ(host.Client().Notifications.size(), before) << "nothing changed yet";

    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The zeroed flock covers the whole file, so this write lock changes the file's lock state
    // before the next firing.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(host.Client().FirePeriodicCall(id), S_OK);
    ASSERT_EQ(host.Client().Notifications.size(), before + 1);
    auto changed = host.Client().Notifications.back().As<IDocumentNotification>();
    ASSERT_TRUE(changed);
    int32_t code = 0;
    changed->GetCode(&code);
    EXPECT_EQ(code, kDocumentLockChanged);
    ::close(fd);

    // The periodic call goes away only when the last reference to the document is released. That
    // includes the one held by the stored notifications, so both are cleared before the local
    // pointer.
    host.DestroyDocument(document.Get());
    // The notifications hold the document too.
    changed = nullptr;
    host.Client().Notifications.clear();
    document = nullptr;
    EXPECT_TRUE(host.Client().PeriodicCalls.empty());
}

TEST_F(OstrelModuleTest, LoadAndSaveSucceedForTheFilelessDocument) {
    ComPtr<IServerDocument> document = host.CreateDocument();
    EXPECT_EQ(document->Load(), S_OK);
    EXPECT_EQ(document->Save(), S_OK);
    ComPtr<IServerModule> module;
    EXPECT_EQ(document->GetServerModule(module.Out()), S_OK);
    EXPECT_EQ(module.Get(), host.Module());
}

// SetParentWindow makes the form a child of the host window. Passing null detaches the form and
// hides it.
TEST_F(OstrelModuleTest, ViewEmbedsTheFormInTheHostWindow) {
    ComPtr<IServerDocument> document = host.CreateDocument();
    auto [view, form] = FirstView(document.Get());
    ASSERT_NE(form, nullptr);

    QWidget window;
    window.resize(1600, 1200);
    EXPECT_EQ(view->SetParentWindow(&window), S_OK);
    EXPECT_EQ(form->parentWidget(), &window);
    EXPECT_FALSE(form->isWindow());
    EXPECT_EQ(view->SetParentWindow(nullptr), S_OK);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_TRUE(form->isHidden());
}

TEST_F(OstrelModuleTest, FormShowsTheSignInStateOfTheHostsClient) {
    ComPtr<IServerDocument> document = host.CreateDocument();
    QWidget* form = FirstView(document.Get()).second;
    ASSERT_NE(form, nullptr);
    // The status label is found by its object name. A sign-in on the client's portal must update
    // its text.
    auto* status = form->findChild<QLabel*>("Label_ConnectionStatus");
    ASSERT_NE(status, nullptr);
    host.Client().Portal->User = "alice";
    ASSERT_EQ(host.Client().Portal->SignIn(0, 0, 0), S_OK);
    EXPECT_EQ(status->text().toStdString(), "Signed in as alice");
}

TEST_F(OstrelModuleTest, ProcessControlAndHostItems) {
    ComPtr<IProcessControl> control;
    // The counter starts at 0. Two increments and a decrement give 1, and SetCount overwrites the
    // value.
    ASSERT_EQ(host.Module()->GetProcessControl(control.Out()), S_OK);
    int32_t count = -1;
    control->GetCount(&count);
    EXPECT_EQ(count, 0);
    control->Increment();
    control->Increment();
    control->Decrement();
    control->GetCount(&count);
    EXPECT_EQ(count, 1);
    control->SetCount(7);
    control->GetCount(&count);
    EXPECT_EQ(count, 7);

    ComPtr<IUnknown> item(static_cast<IUnknown*>(new THarnessCommandTarget));
    EXPECT_EQ(host.Module()->AddHostItem(item.Get()), S_OK);
    int32_t items = 0;
    host.Module()->GetHostItemCount(&items);
    EXPECT_EQ(items, 1);
    ComPtr<IUnknown> back;
    EXPECT_EQ(host.Module()->GetHostItem(0, back.Out()), S_OK);
    EXPECT_EQ(back, item);
    // An index past the end answers E_INVALIDARG and also clears the out pointer.
    EXPECT_EQ(host.Module()->GetHostItem(1, back.Out()), E_INVALIDARG);
    EXPECT_FALSE(back);
    EXPECT_EQ(host.Module()->RemoveHostItem(item.Get()), S_OK);
    host.Module()->GetHostItemCount(&items);
    EXPECT_EQ(items, 0);
}

TEST_F(OstrelModuleTest, FactoryQueriesAnswerNone) {
    ComPtr<IServerView> view;
    // The module answers S_OK with null for options views and both factories.
    EXPECT_EQ(host.Module()->GetOptionsView(u"ProductionTest", view.Out()), S_OK);
    EXPECT_FALSE(view);
    ComPtr<IUnknown> factory;
    EXPECT_EQ(host.Module()->GetPanelFactory(factory.Out()), S_OK);
    EXPECT_FALSE(factory);
    EXPECT_EQ(host.Module()->GetViewFactory(factory.Out()), S_OK);
    EXPECT_FALSE(factory);
}

TEST_F(OstrelModuleTest, NullOutParametersBecomeStatuses) {
    // Null out parameters and null inputs return E_POINTER instead of being dereferenced.
    EXPECT_EQ(host.Module()->CreateDocument(u"", u"", nullptr), E_POINTER);
    EXPECT_EQ(host.Module()->GetDocumentCount(nullptr), E_POINTER);
    EXPECT_EQ(host.Module()->GetModuleName(nullptr), E_POINTER);
    EXPECT_EQ(host.Module()->DestroyDocument(nullptr), E_POINTER);
    EXPECT_EQ(host.Module()->AddHostItem(nullptr), E_POINTER);
}

TEST_F(OstrelModuleTest, ModuleOffersTheGeneralPreferencesPage) {
    auto pages = ComPtr<IServerModule>(host.Module()).As<IPreferencesPageFactory>();
    ASSERT_TRUE(pages);
    int32_t count = 0;
    ASSERT_EQ(pages->GetPageCount(&count), S_OK);
    ASSERT_EQ(count, 1);
    WideString name;
    EXPECT_EQ(pages->GetPageName(0, &name), S_OK);
    EXPECT_EQ(name.ToUtf8(), "General");

    ComPtr<IPreferencesPage> page;
    EXPECT_EQ(pages->CreatePreferencesPage(u"Unknown", page.Out()), E_INVALIDARG);
    EXPECT_FALSE(page);
    // Page names match without regard to case, so "general" finds "General".
    EXPECT_EQ(pages->CreatePreferencesPage(u"general", page.Out()), S_OK);
    EXPECT_TRUE(page);
}

} // namespace
} // namespace ostrel::testing

namespace ostrel::testing {
namespace {

// The plug-in brings its own services while its module exists, whatever the
// host installed: message boxes and a web browser instead of what a process
// starts with, and settings kept in the host's options. Services a test
// installs still come first; the module's end restores what was there.
TEST(OstrelModuleServicesTest, TheModuleInstallsItsOwnServicesWhileItExists) {
    // Captures the services present before any host, to compare against after the host's scope
    // ends. No web browser is installed at that point.
    IOperatorMessages* console = &OperatorMessages();
    ISettings* memory = &Settings();
    EXPECT_THROW(WebBrowser(), std::logic_error);
    {
        THarnessHost host;
        EXPECT_NE(&OperatorMessages(), console);
        EXPECT_NO_THROW(WebBrowser());
        // Settings read from and write to the host client's options while the module exists.
        host.Client().Options.Texts[{"Ostrel", "General", "RecordPageBase"}] =
            "http://records.example/";
        EXPECT_EQ(Settings().ReadString("Ostrel", "General", "RecordPageBase", ""),
                  "http://records.example/");
        Settings().WriteInteger("Ostrel", "General", "VendorId", 4);
        EXPECT_EQ(host.Client().Options.Integers.at({"Ostrel", "General", "VendorId"}), 4);
        // Fakes installed inside the host's lifetime take precedence over the module's services.
        FakeServices fakes;
        EXPECT_EQ(&OperatorMessages(), &fakes.Messages);
        EXPECT_EQ(&Settings(), &fakes.Settings);
    }
    // Ending the host's scope restores the earlier services and removes the web browser again.
    EXPECT_EQ(&OperatorMessages(), console);
    EXPECT_EQ(&Settings(), memory);
    EXPECT_THROW(WebBrowser(), std::logic_error);
}

} // namespace
} // namespace ostrel::testing
