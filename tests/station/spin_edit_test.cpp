// The spin edit keeps its value inside its limits as the operator types.
#include "station/spin_edit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SpinEditTest, TypedTextIsKeptWithinTheLimits) {
    struct TCase {
        int Minimum;
        int Maximum;
        const char* Typed;
        const char* Shown;
        int Value;
    };
    const TCase cases[] = {
        {1, 1, "5", "1", 1},
        {1, 10, "15", "10", 10},
        {1, 10, "0", "1", 1},
        {1, 10, "7", "7", 7},
        {0, 0, "12345", "12345", 12345},
        {-5, 5, "-9", "-5", -5},
        {3, 9, "", "", 3},
        {3, 9, "x", "x", 3},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Typed) + " in " + std::to_string(test.Minimum) + ".." +
                     std::to_string(test.Maximum));
        TSpinEdit edit;
        edit.SetRange(test.Minimum, test.Maximum);
        edit.clear();
        QTest::keyClicks(&edit, test.Typed);
        EXPECT_EQ(edit.text().toStdString(), test.Shown);
        EXPECT_EQ(edit.Value(), test.Value);
    }
}

TEST(SpinEditTest, LosingTheFocusCorrectsAnUnfinishedText) {
    TSpinEdit edit;
    edit.SetRange(3, 9);
    edit.clear();
    edit.show();
    edit.setFocus();
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &focusOut);
    EXPECT_EQ(edit.text().toStdString(), "3");
}

TEST(SpinEditTest, ArrowKeysStepWithinTheLimits) {
    TSpinEdit edit;
    edit.SetRange(1, 2);
    edit.SetValue(1);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 2);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 2);
    EXPECT_TRUE(edit.isModified());
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Value(), 1);
}

} // namespace
} // namespace ostrel
