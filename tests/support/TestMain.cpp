#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

// Every test program runs with a QApplication (widgets and the embedded browser
// need one) and with QStandardPaths in test mode, so that settings and data
// files never touch the user's own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
