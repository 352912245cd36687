// The program's start: the background network work waits for the first page.
#include "TandeoMac.h"
#include "LocalPlatform.h"
#include "TestSupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

const QString TimePath = QStringLiteral("/student/api/v1/common/utils/servertime");

ZQScreenArea screen(const QWidget*) {
    ZQScreenArea area;
    area.visibleFrame = QRect(0, 0, 1440, 870);
    return area;
}

// The program reads its own settings file: one pointing at the local platform
// for as long as this lives.
class PlatformSettingsFile {
public:
    explicit PlatformSettingsFile(const LocalPlatform& platform)
        : m_previous(qgetenv("TANDEO_SETTINGS")) {
        const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
        {
            QSettings file(path, QSettings::IniFormat);
            const QVariantMap values = platform.settingsOverrides(QStringLiteral("plain.html"));
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                file.setValue(it.key(), it.value());
        }
        qputenv("TANDEO_SETTINGS", path.toLocal8Bit());
    }
    ~PlatformSettingsFile() { qputenv("TANDEO_SETTINGS", m_previous); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The index of the first request to the path, or -1.
int firstRequestTo(const LocalPlatform& platform, const QString& path) {
    const QList<PlatformRequest> requests = platform.requests();
    for (int i = 0; i < requests.size(); ++i) {
        if (requests[i].path() == path)
            return i;
    }
    return -1;
}

TEST(ProgramStart, TheBackgroundWorkWaitsForTheFirstPage) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    PlatformSettingsFile settings(platform);
    TandeoMac program(screen);
    TestSupport::waitFor([] { return false; }, 200);
    EXPECT_EQ(program.services.time.requestsSent(), 0) << "nothing is asked before the window shows";

    program.start();
    ASSERT_TRUE(TestSupport::waitFor([&] { return firstRequestTo(platform, TimePath) >= 0; }, 10000));
    EXPECT_LT(firstRequestTo(platform, QStringLiteral("/pages/plain.html")),
              firstRequestTo(platform, TimePath));
    EXPECT_EQ(program.services.time.requestsSent(), 1);
}

TEST(ProgramStart, APageThatNeverLoadsHoldsTheBackgroundWorkOnlyUntilTheLimit) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    platform.route("GET", QStringLiteral("/pages/plain.html"), [](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = true;
        return response;
    });
    PlatformSettingsFile settings(platform);
    TandeoMac program(screen);
    program.start(400);
    auto* view = program.window.findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    int loads = 0;
    QObject::connect(view, &QWebEngineView::loadFinished, [&] { ++loads; });
    ASSERT_TRUE(TestSupport::waitFor([&] { return firstRequestTo(platform, TimePath) >= 0; }, 10000));
    EXPECT_EQ(loads, 0);
}

} // namespace
