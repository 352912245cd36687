// Page states through the container in the real browser: which state a page
// gets, the events a state registers, the back event, and sends from threads.
#include "MainContainerFixture.h"
#include "classroom/states/ZQPageStates.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/threading/ZQMainThread.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebEngineHistory>
#include <thread>

namespace {

// A page event only the probe state answers.
class ZQJSProbeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("probeEvent")
};

// A native event that notes where and when it was encoded.
class ZQJSStampEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("nativeStamp")
public:
    void encodeParams() override {
        params = QJsonObject{{"timestamp", timestamp}, {"mainThread", ZQMainThread::isMainThread()}};
    }
};

// A device-test page state that answers "probeEvent" and, like a careless
// subclass, leaves it registered when it is replaced. It counts its
// webPageBack calls where the test can read them after it is gone.
class ProbeState : public ZQBaseState {
public:
    ProbeState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
               const ZQStateContext& context, int& backs)
        : ZQBaseState(url, webView, bridge, context)
        , m_backs(backs) {}
    void onWillSetActive() override {
        ZQBaseState::onWillSetActive();
        registerJSEvent<ZQJSProbeEvent>([this](const std::shared_ptr<ZQJSProbeEvent>& event) {
            ++answered;
            event->handler(QJsonObject{{"from", url()}});
        });
    }
    void webPageBack() override { ++m_backs; }
    int answered = 0;

private:
    int& m_backs;
};

// A container whose device-test pages get the state the test makes.
class StatesContainer : public ZQMainWebViewController {
public:
    using ZQMainWebViewController::ZQMainWebViewController;
    std::function<std::unique_ptr<ZQBaseState>(const QString&)> itTestState;

protected:
    std::unique_ptr<ZQBaseState> makeItTestState(const QString& url) override {
        return itTestState ? itTestState(url) : nullptr;
    }
};

class PageStates : public MainContainer {
protected:
    void SetUp() override {
        MainContainer::SetUp();
        QFile page(TANDEO_FIXTURES_DIR "/platform/pages/states.html");
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        // The states page also stands at the paths of device-test and replay pages.
        for (const char* path :
             {"/pages/ittest/check.html", "/pages/ittest/other.html", "/pages/replay.html"}) {
            platform.route("GET", path, [html](const PlatformRequest&) {
                PlatformResponse response;
                response.contentType = "text/html; charset=utf-8";
                response.body = html;
                return response;
            });
        }
        start("states.html");
    }

    // A new container on the start page whose device-test pages get probe states.
    void start(const QString& page) {
        delete container;
        make<StatesContainer>(platform.pageUrl(page), [this](StatesContainer* made) {
            made->itTestState = [this](const QString& url) {
                auto state = std::make_unique<ProbeState>(
                    url, container->webView(), container->jsBridge(),
                    ZQStateContext{env->qos, env->notifications, env->preClassTest}, backs);
                probe = state.get();
                return state;
            };
        });
        states = static_cast<StatesContainer*>(container);
        ASSERT_TRUE(waitForReadyPage("/pages/" + page));
    }

    bool waitForReadyPage(const QString& path) {
        return waitForPath(path) &&
               TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000);
    }
    void open(const QString& page) { evaluate(QStringLiteral("location.href = '%1'; true").arg(page)); }
    // The names the page's "eventList" reply holds.
    QStringList eventList() {
        evaluate("window.results.replies = {}; ask('eventList')");
        QJsonValue reply;
        EXPECT_TRUE(TestSupport::waitFor([&] {
            reply = results().value("replies").toObject().value("eventList").toArray().first();
            return reply.isObject();
        }));
        QStringList names;
        const QJsonArray events =
            QJsonDocument::fromJson(reply.toObject().value("data").toString().toUtf8()).array();
        for (const QJsonValue& entry : events)
            names << entry.toObject().value("event").toString();
        return names;
    }

    StatesContainer* states = nullptr;
    QPointer<ProbeState> probe;
    int backs = 0;
};

TEST_F(PageStates, EventListNamesTheCurrentStatesEventsOnly) {
    EXPECT_TRUE(eventList().contains("returnToList"));
    EXPECT_FALSE(eventList().contains("probeEvent"));

    open("ittest/check.html");
    ASSERT_TRUE(waitForReadyPage("/pages/ittest/check.html"));
    ASSERT_TRUE(probe);
    const QStringList names = eventList();
    EXPECT_TRUE(names.contains("probeEvent"));
    EXPECT_TRUE(names.contains("returnToList"));
    EXPECT_EQ(names.count("returnToList"), 1);

    // A state that does not remove its own event leaves the name listed; the
    // base's own "returnToList" is removed and registered again by the next state.
    states->itTestState = nullptr;
    open(platform.pageUrl("states.html"));
    ASSERT_TRUE(waitForReadyPage("/pages/states.html"));
    EXPECT_FALSE(probe) << "the replaced state is gone";
    EXPECT_TRUE(eventList().contains("returnToList"));
}

// The replaced state left "probeEvent" registered; a message of that name
// after the replacement reaches nothing and gets no reply.
TEST_F(PageStates, AMessageAfterItsStateWasReplacedIsNotAnswered) {
    open("ittest/check.html");
    ASSERT_TRUE(waitForReadyPage("/pages/ittest/check.html"));
    evaluate("ask('probeEvent')");
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return results().value("replies").toObject().value("probeEvent").toArray().size() == 1; }));
    EXPECT_EQ(probe->answered, 1);

    states->itTestState = nullptr;
    open(platform.pageUrl("states.html"));
    ASSERT_TRUE(waitForReadyPage("/pages/states.html"));
    ASSERT_FALSE(probe);
    evaluate("ask('probeEvent'); ask('eventList')");
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return results().value("replies").toObject().value("eventList").toArray().size() == 1; }));
    ASSERT_TRUE(TestSupport::catchUpWithPage(container->page()));
    EXPECT_FALSE(results().value("replies").toObject().contains("probeEvent"));
}

TEST_F(PageStates, ReturnToListGoesBackOrHome) {
    QObject observer;
    int homes = 0;
    env->notifications.addObserver(ZQNotificationNames::MainWebLoadHome, &observer,
                                   [&homes](const ZQNotification&) { ++homes; });

    // With history: one page back, then the state's webPageBack.
    open("ittest/check.html");
    ASSERT_TRUE(waitForReadyPage("/pages/ittest/check.html"));
    evaluate("ask('returnToList')");
    ASSERT_TRUE(waitForReadyPage("/pages/states.html"));
    EXPECT_EQ(homes, 0);
    EXPECT_EQ(backs, 1);

    // Without history: the home page is asked for, then webPageBack.
    start("ittest/other.html");
    ASSERT_TRUE(probe);
    ASSERT_FALSE(container->page()->history()->canGoBack());
    evaluate("ask('returnToList')");
    ASSERT_TRUE(TestSupport::waitFor([&] { return homes == 1; }));
    EXPECT_EQ(backs, 2);
}

// A send from a worker thread is stamped when the main thread takes it, not
// when the worker asked.
TEST_F(PageStates, AnEventSentFromAWorkerCarriesTheMainThreadsTime) {
    ZQBaseState* state = container->topState();
    ASSERT_TRUE(state);
    const qint64 asked = QDateTime::currentMSecsSinceEpoch();
    std::thread worker([state] {
        auto event = std::make_shared<ZQJSStampEvent>();
        event->eventName = ZQJSStampEvent::eventKey();
        state->sendJSEvent(event);
    });
    worker.join();
    QThread::msleep(300); // not a wait: the main thread is busy a while before it takes the send
    const qint64 free = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("received").toArray().size() == 1; }));
    const QJsonObject data =
        results().value("received").toArray().first().toObject().value("data").toObject();
    EXPECT_TRUE(data.value("mainThread").toBool());
    EXPECT_GE(qint64(data.value("timestamp").toDouble()), free);
    EXPECT_GE(free - asked, 300);
}

// Which state a page gets, tested through the container.
TEST_F(PageStates, EachPageGetsItsState) {
    struct Case {
        const char* page;
        bool teacher;
        const char* expected; // the state's class, or "" for none
    };
    const Case cases[] = {
        {"ittest/check.html", false, "ZQStudentItTestState"},
        {"ittest/other.html", true, "ZQTeacherItTestState"},
        // The home page's login cookie makes the user a student from here on.
        {"students/home.html?classroom_id=5", false, "ZQStudentHomeState"},
        {"replay.html?classroom_id=9", false, "ZQBaseState"},
    };
    states->itTestState = [this](const QString& url) {
        return ZQStudentItTestState::makeForRole(
            env->user.isTeacher(), url, container->webView(), container->jsBridge(),
            {env->qos, env->notifications, env->preClassTest}, classRoom->services.deviceTest);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        env->user.setUserType(c.teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        container->loadUrl(platform.pageUrl(c.page));
        ASSERT_TRUE(waitForPath("/pages/" + QString::fromLatin1(c.page).section('?', 0, 0)));
        ASSERT_TRUE(container->topState());
        EXPECT_STREQ(container->topState()->metaObject()->className(), c.expected);
        EXPECT_FALSE(container->topState()->isClassroom());
    }
    EXPECT_TRUE(classroomWindows.isEmpty());
}

} // namespace

#include "ZQPageStatesContainerTest.moc"
