// The preferences page "General" as the host drives it.
#include "common/testing/fake_services.h"
#include "tests/harness/harness_host.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

// Key of the vendor code in the harness client's integer options; the tests set, erase and read it
// there directly instead of through the page.
const THarnessClient::TOptionKey kVendorId{"Ostrel", "General", "VendorId"};

class OstrelPreferencesTest : public ::testing::Test {
protected:
    // Builds the page the way the host would: the module's page factory creates "General", its
    // view yields the window handle, and only then is the edit found on that form by object name,
    // so a renamed control fails here rather than in every test.
    void SetUp() override {
        auto pages = ComPtr<IServerModule>(host.Module()).As<IPreferencesPageFactory>();
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->CreatePreferencesPage(u"General", page.Out()), S_OK);
        auto view = page.As<IServerView>();
        ASSERT_TRUE(view);
        TWindowHandle handle = nullptr;
        ASSERT_EQ(view->GetWindowHandle(&handle), S_OK);
        // The window handle is used as the QWidget pointer of the page's form.
        form = static_cast<QWidget*>(handle);
        edit = form->findChild<QLineEdit*>("Edit_VendorId");
        ASSERT_NE(edit, nullptr);
    }
    // A failing GetModified status is recorded by EXPECT_EQ but the test goes on, reading false.
    bool Modified() {
        bool modified = false;
        EXPECT_EQ(page->GetModified(&modified), S_OK);
        return modified;
    }

    FakeServices services;
    THarnessHost host;
    ComPtr<IPreferencesPage> page;
    QWidget* form = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(OstrelPreferencesTest, LoadShowsTheStoredCodeWithinTheEditsLimits) {
    struct TCase {
        std::optional<int32_t> Stored;
        const char* Shown;
    };
    // Every stored value, whether absent, 1, 7 or 0, is expected to show as "1".
    for (TCase test : {TCase{std::nullopt, "1"}, TCase{1, "1"}, TCase{7, "1"}, TCase{0, "1"}}) {
        SCOPED_TRACE(test.Stored.value_or(-1));
        // Erasing first keeps the previous case's value out of the absent case.
        host.Client().Options.Integers.erase(kVendorId);
        if (test.Stored) {
            host.Client().Options.Integers[kVendorId] = *test.Stored;
        }
        // Clearing the edit makes sure the "1" comes from Load and not from the previous case.
        edit->setText("");
        EXPECT_EQ(page->Load(), S_OK);
        EXPECT_EQ(edit->text().toStdString(), test.Shown);
        // Loading does not count as a change by the user.
        EXPECT_FALSE(Modified());
    }
}

TEST_F(OstrelPreferencesTest, TypingFiveShowsOneAndSaveStoresOne) {
    ASSERT_EQ(page->Load(), S_OK);
    form->show();
    edit->selectAll();
    // The typed "5" replaces the selected text, yet the edit ends up showing "1", and that change
    // marks the page modified.
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text().toStdString(), "1");
    EXPECT_TRUE(Modified());

    // Save writes what the edit holds, so the stored code is 1, not 5.
    EXPECT_EQ(page->Save(), S_OK);
    EXPECT_EQ(host.Client().Options.Integers.at(kVendorId), 1);
}

TEST_F(OstrelPreferencesTest, RestoreDefaultsStoresOneAndLeavesTheEdit) {
    host.Client().Options.Integers[kVendorId] = 9;
    edit->setText("1");
    // RestoreDefaults writes 1 over the stored 9 at once, without a Save.
    EXPECT_EQ(page->RestoreDefaults(), S_OK);
    EXPECT_EQ(host.Client().Options.Integers.at(kVendorId), 1);
    EXPECT_EQ(edit->text().toStdString(), "1");
}

TEST_F(OstrelPreferencesTest, ModifiedFlagAndTheControlsChangeMarks) {
    EXPECT_FALSE(Modified());
    EXPECT_EQ(page->SetModified(true), S_OK);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(page->SetModified(false), S_OK);
    EXPECT_FALSE(Modified());

    // The edit's own modified mark makes GetModified report true even though the page flag was
    // just cleared.
    edit->setModified(true);
    EXPECT_TRUE(Modified()) << "a control's own change counts";
    EXPECT_EQ(page->SetModified(false), S_OK);
    EXPECT_FALSE(Modified()) << "clearing the flag clears the controls' marks";
}

TEST_F(OstrelPreferencesTest, TheRemainingOperations) {
    int32_t context = 0;
    EXPECT_EQ(page->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, -1);
    EXPECT_EQ(page->PageActivated(), S_OK);
    // A null out-pointer is answered with E_POINTER rather than written.
    EXPECT_EQ(page->GetModified(nullptr), E_POINTER);
}

TEST_F(OstrelPreferencesTest, PageShowsItsTexts) {
    std::vector<std::string> texts;
    // Collects non-empty "title" properties, as group boxes have, and every valid "text" property
    // except the edit's, whose text is the stored value.
    for (QObject* child : form->findChildren<QObject*>()) {
        QVariant title = child->property("title");
        QVariant text = child->property("text");
        if (title.isValid() && !title.toString().isEmpty()) {
            texts.push_back(title.toString().toStdString());
        }
        if (text.isValid() && child != edit) {
            texts.push_back(text.toString().toStdString());
        }
    }
    EXPECT_THAT(texts, ::testing::IsSupersetOf({"Vendor Code",
                                                "Select your Vendor code. This code is assigned by "
                                                "Vexalo and allows the system to determine the "
                                                "manufacturer of the board after a 1-wire device "
                                                "scan."}));
    // Counting, not just containment: a third copy or a missing one fails.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Vendor Code"), 2) << "group and label";
}

} // namespace
} // namespace ostrel::testing
