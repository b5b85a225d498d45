// One QApplication for a test program, on the offscreen platform, created
// before the first test and kept until the program ends.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {
class TQtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ostrel-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new TQtApplication);
} // namespace
