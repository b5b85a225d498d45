// The plug-in's processes through the host's command launcher.
#include "common/testing/fake_services.h"
#include "tests/harness/harness_host.h"
#include "tests/plugin/recording_objects.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

class OstrelProcessesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test talks to the plug-in through this launcher from the host's module.
        ASSERT_EQ(host.Module()->GetCommandLauncher(launcher.Out()), S_OK);
        ASSERT_TRUE(launcher);
    }

    // Runs the process; any modal dialog it opens is closed at once and its
    // caption recorded.
    HResult LaunchClosingDialogs(const std::u16string& name, ICommandContext* context) {
        // A zero-interval timer fires on each pass of the event loop; a modal dialog runs its own
        // loop inside LaunchCommand, so the lambda gets to close it while the call is still
        // blocked, and closes any later dialog the same way.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogCaptions.push_back(modal->windowTitle().toStdString());
                modal->close();
            }
        });
        closer.start(0);
        // The same parameter text "Board=1|Mode= " goes to every process, so forwarded calls can
        // be checked for it verbatim, trailing space included.
        return launcher->LaunchCommand(WideString(name), u"Board=1|Mode= ", 0, context);
    }

    // Wraps object in a TFakeContext; a null object gives a context with nothing behind it.
    ComPtr<ICommandContext> ContextFor(ComPtr<IUnknown> object) {
        return ComPtr<ICommandContext>(new TFakeContext(std::move(object)));
    }

    FakeServices services;
    THarnessHost host;
    ComPtr<ICommandLauncher> launcher;
    std::vector<std::string> dialogCaptions;
};

TEST_F(OstrelProcessesTest, ConfigureOpensTheBoardInformationDialogWhateverTheCase) {
    // Name matching ignores letter case and accepts an "Ostrel:" prefix.
    for (const char16_t* name : {u"Configure", u"configure", u"Ostrel:CONFIGURE"}) {
        SCOPED_TRACE(WideString(name).ToUtf8());
        dialogCaptions.clear();
        // Counted from the start of each pass, since the loop runs three times on one fixture;
        // each Configure run adds exactly one update to the host's command target.
        int updatesBefore = host.Client().CommandTarget->Updates;
        EXPECT_EQ(LaunchClosingDialogs(name, nullptr), S_OK);
        EXPECT_EQ(dialogCaptions, std::vector<std::string>{"Registered Board Information"});
        EXPECT_EQ(host.Client().CommandTarget->Updates, updatesBefore + 1);
    }
}

TEST_F(OstrelProcessesTest, ConfigureOpensTheDialogWithoutOwnerAndFreesItOnEscape) {
    QPointer<QDialog> opened;
    std::string className;
    bool hadParent = true;
    int result = -1;
    QTimer closer;
    // Only the first modal dialog is inspected; the opened guard stops later timer ticks from
    // handling it again while it closes.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr || opened) {
            return;
        }
        opened = modal;
        className = modal->metaObject()->className();
        hadParent = modal->parent() != nullptr;
        // Connected before the Escape key is sent so the finished code is captured.
        QObject::connect(modal, &QDialog::finished, [&](int code) { result = code; });
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    closer.start(0);
    EXPECT_EQ(launcher->LaunchCommand(u"configure", u"", 0, nullptr), S_OK);
    EXPECT_EQ(className, "ostrel::TBoardInformationForm");
    EXPECT_FALSE(hadParent);
    EXPECT_EQ(result, QDialog::Rejected);
    // QPointer clears itself when the QDialog object is deleted, which is what this check relies
    // on.
    EXPECT_TRUE(opened.isNull()) << "the dialog is freed when it closes";
}

TEST_F(OstrelProcessesTest, HostProcessRunReachesTheLauncher) {
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogCaptions.push_back(modal->windowTitle().toStdString());
            modal->close();
        }
    });
    closer.start(0);
    WideString parameters(u"Name=Value|Empty= ");
    // The size argument is the parameter text's length times two, 18 characters giving 36, its
    // size in two-byte units.
    EXPECT_EQ(host.Client().RunProcess(u"Ostrel:configure", parameters,
                                       static_cast<int32_t>(parameters.Length() * 2), 0),
              S_OK);
    // The host keeps a record of the run with name and parameters as given, and the launcher still
    // opens the dialog.
    EXPECT_EQ(host.Client().ProcessRuns,
              (std::vector<TProcessRun>{{"Ostrel:configure", "Name=Value|Empty= "}}));
    EXPECT_EQ(dialogCaptions, std::vector<std::string>{"Registered Board Information"});
}

TEST_F(OstrelProcessesTest, ForwardedProcessesWithoutCommandsChangeNothing) {
    // The harness command target serves as a context object the test expects to carry no plug-in
    // commands.
    ComPtr<IUnknown> plainObject(static_cast<IUnknown*>(new THarnessCommandTarget));
    // Three ways of having no commands: no context, a context without an object, and a context
    // whose object is a plain one.
    for (ComPtr<ICommandContext> context :
         {ComPtr<ICommandContext>(), ContextFor(nullptr), ContextFor(plainObject)}) {
        for (const char16_t* name : {u"BoardAction", u"TestAction", u"UserAction"}) {
            SCOPED_TRACE(WideString(name).ToUtf8());
            EXPECT_EQ(LaunchClosingDialogs(name, context.Get()), S_OK);
        }
    }
    EXPECT_TRUE(dialogCaptions.empty());
    EXPECT_TRUE(host.Client().ProcessRuns.empty());
}

TEST_F(OstrelProcessesTest, ForwardedProcessesReachTheContextsCommands) {
    ComPtr<TRecordingCommands> commands(new TRecordingCommands);
    ComPtr<ICommandContext> context =
        ContextFor(ComPtr<IUnknown>(static_cast<IUnknown*>(commands.Get())));
    for (const char16_t* name : {u"BoardAction", u"testaction", u"UserAction"}) {
        EXPECT_EQ(LaunchClosingDialogs(name, context.Get()), S_OK);
    }
    // Each call gets the launcher's parameter text unchanged, and the lower-case "testaction"
    // still reaches TestAction.
    EXPECT_EQ(commands->Calls,
              (std::vector<std::string>{"BoardAction(Board=1|Mode= )", "TestAction(Board=1|Mode= )",
                                        "UserAction(Board=1|Mode= )"}));
    // The context given to LaunchCommand is handed on as the same pointer each time.
    EXPECT_EQ(commands->Contexts, std::vector<ICommandContext*>(3, context.Get()));
}

TEST_F(OstrelProcessesTest, StateQueriesReachTheContextsCommands) {
    struct TCase {
        const char16_t* Process;
        const char* Operation;
    };
    // Configure's state also comes from the commands, through ConfigureState, and "TESTACTION"
    // exercises the case-insensitive lookup.
    const TCase cases[] = {{u"Configure", "ConfigureState(P=1)"},
                           {u"BoardAction", "BoardActionState(P=1)"},
                           {u"TESTACTION", "TestActionState(P=1)"},
                           {u"UserAction", "UserActionState(P=1)"}};
    ComPtr<TRecordingCommands> commands(new TRecordingCommands);
    ComPtr<ICommandContext> context =
        ContextFor(ComPtr<IUnknown>(static_cast<IUnknown*>(commands.Get())));
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Operation);
        int32_t a = 0, b = 0, c = 0;
        bool d = false, e = false;
        EXPECT_EQ(
            launcher->GetCommandState(test.Process, u"P=1", context.Get(), &a, &b, &c, &d, &e),
            S_OK);
        // 1, 2, 3, true, true are TRecordingCommands' fixed answers, so seeing them proves the
        // query was forwarded.
        EXPECT_EQ(std::tie(a, b, c, d, e), std::make_tuple(1, 2, 3, true, true));
        EXPECT_EQ(commands->Calls.back(), test.Operation);
    }
}

TEST_F(OstrelProcessesTest, StateOfAnUnregisteredProcessIsThePreset) {
    ComPtr<TRecordingCommands> commands(new TRecordingCommands);
    ComPtr<ICommandContext> context =
        ContextFor(ComPtr<IUnknown>(static_cast<IUnknown*>(commands.Get())));
    for (ICommandContext* given : {static_cast<ICommandContext*>(nullptr), context.Get()}) {
        // Starting from 42 and true, values unlike the preset, proves the launcher writes every
        // output itself.
        int32_t a = 42, b = 42, c = 42;
        bool d = true, e = true;
        EXPECT_EQ(launcher->GetCommandState(u"NoSuchProcess", u"", given, &a, &b, &c, &d, &e),
                  S_OK);
        // The preset for an unknown process is -1, 0, -1, false, false, whether or not a context
        // is given.
        EXPECT_EQ(std::tie(a, b, c, d, e), std::make_tuple(-1, 0, -1, false, false));
    }
    // The context's commands are never consulted for a name that is not registered.
    EXPECT_TRUE(commands->Calls.empty());
}

TEST_F(OstrelProcessesTest, StateOfARegisteredProcessWithoutCommandsIsThePreset) {
    int32_t a = 42, b = 42, c = 42;
    bool d = true, e = true;
    EXPECT_EQ(launcher->GetCommandState(u"BoardAction", u"", nullptr, &a, &b, &c, &d, &e), S_OK);
    EXPECT_EQ(std::tie(a, b, c, d, e), std::make_tuple(-1, 0, -1, false, false));
}

TEST_F(OstrelProcessesTest, AnUnregisteredProcessRunsNothing) {
    EXPECT_EQ(LaunchClosingDialogs(u"NoSuchProcess", nullptr), S_OK);
    EXPECT_TRUE(dialogCaptions.empty());
    // A fresh fixture, so zero means the unknown name caused no update at all.
    EXPECT_EQ(host.Client().CommandTarget->Updates, 0);
}

TEST_F(OstrelProcessesTest, ANullStateOutParameterIsAStatus) {
    int32_t a = 0, b = 0;
    bool d = false, e = false;
    // A null third output fails the whole query with E_POINTER, even for Configure.
    EXPECT_EQ(launcher->GetCommandState(u"Configure", u"", nullptr, &a, &b, nullptr, &d, &e),
              E_POINTER);
}

} // namespace
} // namespace ostrel::testing
