// ostrel-host as a program: it shows the station and exits cleanly, and says
// so when there is no display.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kHost = OSTREL_BINARY_DIR "/bin/ostrel-host";
constexpr int kRunLimitMs = 120000;

struct TRun {
    int ExitCode = -1;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    QString Errors;
};

TRun RunHost(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kHost, arguments);
    EXPECT_TRUE(process.waitForFinished(kRunLimitMs)) << "ostrel-host did not finish";
    return {process.exitCode(), process.exitStatus(),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(OstrelHostTest, ShowsTheStationAndSavesAScreenshot) {
    QTemporaryDir config;
    QString screenshot = OSTREL_BINARY_DIR "/ostrel-host.png";
    QFile::remove(screenshot);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", config.path());

    TRun run = RunHost({"--screenshot", screenshot}, environment);
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    QImage picture(screenshot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 1482);
    // The host remembers the portal address it offered.
    EXPECT_TRUE(QFile::exists(config.filePath("Ostrel/ostrel-host.ini")));
}

TEST(OstrelHostTest, WithoutADisplayItSaysSoAndExits) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(name);
    }
    TRun run = RunHost({}, environment);
    EXPECT_EQ(run.Status, QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains("there is no display")) << run.Errors.toStdString();
}

} // namespace
