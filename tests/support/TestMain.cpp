#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// CTest runs the cases of one program side by side, each in its own process.
// Settings, databases and data files live under the home folder, so each
// process gets a home of its own; a child started by a test inherits its
// parent's, so that both see the same files.
std::unique_ptr<QTemporaryDir> isolateHome() {
    constexpr const char* variable = "TANDEO_TEST_HOME";
    if (!qEnvironmentVariableIsEmpty(variable)) {
        qputenv("HOME", qgetenv(variable));
        return nullptr;
    }
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tandeo-test-home-XXXXXX");
    if (!home->isValid()) {
        fprintf(stderr, "cannot make a home folder for the test: %s\n", qPrintable(home->errorString()));
        std::exit(1);
    }
    qputenv(variable, QFile::encodeName(home->path()));
    qputenv("HOME", QFile::encodeName(home->path()));
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(xdg);
    return home;
}

} // namespace

// Every test program runs with a QApplication (widgets and the embedded browser
// need one) and with QStandardPaths in test mode, so that settings and data
// files never touch the user's own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const auto home = isolateHome();
    // The same environment as under CTest when a test program is run by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking "
                                              "--disable-component-update --disable-sync --no-first-run");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName("TandeoTests");
    QCoreApplication::setApplicationName("TandeoTests");
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        // The build's settings, which the endpoint table reads; cases override
        // them for their own length (TestSupport::ScopedSettings).
        ZQSettings settings;
        ZQSharedObject<ZQSettings>::Installation installed(settings);
        result = RUN_ALL_TESTS();
    }
    return result;
}
