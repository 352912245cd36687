#pragma once

// A native classroom window over a test environment: the local platform's
// courseware page in the real browser, recording tiles, the real layouts, a
// recording media adapter, hand-moved timers and clocks, and a web login of
// the role the test picks.
#include "ClassRoomTestSupport.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "PlatformApi.h"
#include "SteppedClock.h"
#include "TestSupport.h"
#include "classroom-window/layout/ZQClassroomVideoLayouts.h"
#include "classroom-window/window/ZQNativeMathViewController.h"
#include "network/reachability/ZQMNetworkReachabilityManager.h"
#include "panels/notices/ZQChatTipView.h"
#include "panels/notices/ZQMTips.h"
#include "panels/notices/ZQMToast.h"
#include "platform/settings/ZQSettings.h"
#include "web/bridge/ZQWebPage.h"
#include "web/polling/ZQPollingManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

class NativeWindowFixture : public ::testing::Test {
protected:
    static constexpr quint64 Teacher = 9001;
    static constexpr quint64 Student = 4242;
    static constexpr quint64 Classmate = 4343;
    // The class runs from 1000 s to 2800 s of the class clock.
    static constexpr qint64 ClassStart = 1000000;
    static constexpr qint64 ClassEnd = 2800000;

    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        profile = new QWebEngineProfile();
    }
    void TearDown() override {
        window.reset();
        // What the window dropped goes a loop turn later.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete profile;
    }

    // A web login of the role, as the platform's home page makes it.
    void login(bool teacher, const QString& token = QStringLiteral("token-1")) {
        env.login(teacher ? Teacher : Student, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        env.user.loginWithAuthToken(token);
        env.user.setUid(teacher ? Teacher : Student);
    }

    ZQNativeMathViewServices services() {
        return {env.user,
                room.classroom,
                env.qos,
                env.sender,
                env.userDefaults,
                ZQSettings::shared(),
                reachability,
                polling,
                env.route,
                [this] {
                    return ZQLiveKitBusinessServices{
                        env.user,
                        room.classroom,
                        env.qos,
                        env.notifications,
                        [this](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
                            auto made = std::make_shared<RecordingNativeLiveKit>(
                                line.myselfId, line.sdkType, room.qosServices(), env.notifications);
                            made->changeResult = deviceChangeResult;
                            kit = made.get();
                            return made;
                        },
                        tiles,
                        layouts,
                        room.audioPlaySwitch};
                },
                [this] {
                    return ZQRoomBusinessServices{room.classroom, env.user, env.qos, env.notifications,
                                                  env.route, env.preClassTest, [] { return QString(); },
                                                  // No collection outlives the test.
                                                  room.roomInfoTimers};
                },
                room.chooseEp,
                {QStringLiteral("%1:%2").arg(platform.host()).arg(platform.port())}};
    }

    QString coursewareUrl(const QString& query) const {
        return platform.pageUrl(QStringLiteral("courseware.html")) + QStringLiteral("?") + query;
    }

    // Makes, sizes and shows the window for the URL, waiting for its page
    // when asked.
    ZQNativeMathViewController& make(const QString& url, QSize size = QSize(1280, 800),
                                     bool waitForPage = true) {
        window = std::make_unique<ZQNativeMathViewController>(
            url, services(), profile,
            ZQNativeMathViewTimes{timers, animations, [this] { return classNow; },
                                  [this] { return wallNow; }});
        window->setZqContentSize(size);
        window->setDismissBlock([this](const QString& classroomId) { dismissed << classroomId; });
        window->show();
        if (waitForPage) {
            EXPECT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
        }
        return *window;
    }

    QWebEnginePage* page() const { return window ? window->pptPage() : nullptr; }
    QJsonObject results() const { return page() ? TestSupport::pageResults(page()) : QJsonObject(); }
    QJsonValue evaluate(const QString& script) const { return TestSupport::evaluateJson(page(), script); }
    // Runs statements in the page.
    void run(const QString& statements) const {
        evaluate(QStringLiteral("(function () { %1; return true; })()").arg(statements));
    }
    void ask(const QString& name, const QJsonValue& data) { TestSupport::askPage(page(), name, data); }
    QJsonArray received(const QString& name) const { return TestSupport::receivedEvents(results(), name); }
    bool waitForReceived(const QString& name, int count = 1) {
        return TestSupport::waitForReceived([this] { return results(); }, name, count);
    }
    // The page's replies to its asks of the name, as the JSON of their data.
    QJsonArray replies(const QString& name) const {
        return results().value("replies").toObject().value(name).toArray();
    }

    static QJsonObject user(quint64 uid, quint64 role, const QString& name) {
        return {{"id", QString::number(uid)}, {"username", name}, {"role", qint64(role)}};
    }
    // The room as the page enters it: the teacher, a student and a classmate.
    QJsonObject roster(quint64 self, quint64 role) const {
        return {{"roomid", "chan-7"},
                {"userid", QString::number(self)},
                {"role", qint64(role)},
                {"title", "Lesson 7"},
                {"username", role == 1 ? "Tom" : "Amy"},
                {"startTime", double(ClassStart)},
                {"endTime", double(ClassEnd)},
                {"teacher", user(Teacher, 1, "Tom")},
                {"students", QJsonArray{user(Student, 2, "Amy"), user(Classmate, 2, "Ben")}},
                {"videoLine", QJsonObject{{"appid", "app-1"}, {"sdkType", "AGORA"}, {"agoraToken", "t"}}}};
    }
    // The page enters the native room; the window then has its tiles.
    bool enterNativeRoom(quint64 self, quint64 role) {
        ask(QStringLiteral("enterNativeRoom"), roster(self, role));
        return TestSupport::waitFor([&] { return window->roomInfo().has_value(); }, 20000);
    }

    // The toasts shown over the window, as "text|type colour".
    QStringList toasts() const {
        QStringList list;
        if (!window)
            return list;
        for (const ZQMToast* toast : window->findChildren<ZQMToast*>())
            list << QStringLiteral("%1|%2").arg(toast->messageToast(), toast->messageColor().name());
        return list;
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    LocalPlatform platform;
    PlatformApi api{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QWebEngineProfile* profile = nullptr;
    RecordingVideoModeFactory tiles;
    ZQClassroomVideoLayouts layouts;
    ZQMNetworkReachabilityManager reachability{env.reachability};
    ZQPollingManager polling{env.sender, 24 * 3600 * 1000};
    ManualTimerSource timers;
    SteppedClock animations;
    qint64 classNow = 0;
    qint64 wallNow = 1700000000000;
    qint64 deviceChangeResult = 0;
    RecordingNativeLiveKit* kit = nullptr;
    std::unique_ptr<ZQNativeMathViewController> window;
    QStringList dismissed;
};
