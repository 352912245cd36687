/*
 * Drives ZQTimeslotReminder, from its plain decision over a reply to the prompt placed on a web
 * view. The fixture starts a local platform, logs in teacher 9001 and answers from the fields
 * timeslots and confirmationStatus as they stand when a request arrives, so a test steers the
 * answers by assigning them. A check goes from checkTimeslotsFired through the GET reply to
 * Host::showCheckAlertWithStartTime, which passes the start time back into showPrompt. The page
 * must be opened first, because the check depends on the page the browser shows. Replies arrive
 * through the event loop, so tests wait for a condition.
 */
#include "web/desktop/ZQTimeslotReminder.h"
#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "panels/ZQCheckAlert.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using Decision = ZQTimeslotReminder::Decision;

QJsonObject reply(double now, const QJsonArray& timeslots) {
    return QJsonObject{{"currentTimestamp", now}, {"timeslotDtos", timeslots}};
}
// The cast to qint64 is needed because QJsonValue has no constructor for an unsigned 64-bit
// number. Level 1 still brings a prompt, level 2 counts as confirmed.
QJsonObject timeslot(quint64 id, double start, int level = 1) {
    return QJsonObject{{"id", qint64(id)}, {"startTime", start}, {"level", level}};
}

// Both ends of the window belong to it: with now at 1000000, a start at 1000000 or at 2800000
// (1800000 ms later) prompts, while 999999 and 2800001 do not.
TEST(ZQTimeslotReminderDecision, promptsOnlyForTheFirstUnansweredTimeslotWithinHalfAnHour) {
    const struct {
        const char* name;
        QJsonValue reply;
        quint64 checked;
        Decision::Kind kind;
    } cases[] = {
        {"exactly 30 minutes ahead", reply(1000000, {timeslot(7, 2800000)}), 0, Decision::Prompt},
        {"starting now", reply(1000000, {timeslot(7, 1000000)}), 0, Decision::Prompt},
        {"one millisecond too far", reply(1000000, {timeslot(7, 2800001)}), 0, Decision::Nothing},
        {"already started", reply(1000000, {timeslot(7, 999999)}), 0, Decision::Nothing},
        {"confirmed on the platform", reply(1000000, {timeslot(7, 2000000, 2)}), 0,
         Decision::AlreadyConfirmed},
        {"answered on this machine", reply(1000000, {timeslot(7, 2000000)}), 7, Decision::AlreadyAnswered},
        {"only the first is looked at", reply(1000000, {timeslot(7, 9000000), timeslot(8, 2000000)}), 0,
         Decision::Nothing},
        {"no timeslots", reply(1000000, {}), 0, Decision::Empty},
        {"not an object", QJsonArray{timeslot(7, 2000000)}, 0, Decision::Nothing},
    };
    for (const auto& c : cases) {
        const Decision decision = ZQTimeslotReminder::decide(c.reply, c.checked);
        EXPECT_EQ(decision.kind, c.kind) << c.name;
        if (c.kind == Decision::Prompt) {
            EXPECT_EQ(decision.timeslotId, 7u) << c.name;
        }
    }
}

// A teacher's container as far as the reminder sees it: a view with a
// browser on a platform page.
class Host : public ZQTimeslotReminder::Host {
public:
    explicit Host(QWebEngineProfile* profile) {
        view.resize(1000, 700);
        auto* layout = new QVBoxLayout(&view);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QWebEngineView(profile, &view);
        layout->addWidget(browser);
        view.show();
    }
    QWidget* promptParent() override { return &view; }
    QWebEngineView* promptBrowser() override { return browser; }
    // The container's part of the round trip: the reminder reports a due start time here and gets
    // it back through showPrompt. Until makeReminder has set the pointer, the time is only
    // recorded.
    void showCheckAlertWithStartTime(double startTimeMs) override {
        shown << startTimeMs;
        if (reminder)
            reminder->showPrompt(startTimeMs);
    }

    QWidget view;
    QWebEngineView* browser = nullptr;
    // Not owned; makeReminder must point it at each new reminder.
    ZQTimeslotReminder* reminder = nullptr;
    QList<double> shown;
};

class TimeslotReminder : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test body but still runs TearDown, which copes because host and
        // reminder are null then and profile is made with the fixture.
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides("plain.html"));
        env.login(9001, ZQUserManager::Teacher);
        env.sender.setTokenAuthentication(token);
        platform.route("GET", "/teacher/api/v1/home/*", [this](const PlatformRequest&) {
            return PlatformResponse::json(QJsonDocument(timeslots).toJson(QJsonDocument::Compact));
        });
        platform.route("POST", "/teacher/api/v1/home/*", [this](const PlatformRequest&) {
            return PlatformResponse::json(R"({"code":0})", confirmationStatus);
        });
        host = std::make_unique<Host>(profile);
        makeReminder(ZQTimerSource::system());
    }
    // Replaces the reminder, for instance to swap in manual timers. The clock lambda reads the
    // field now on each call, so advancing a ManualTimerSource does not move it.
    void makeReminder(ZQTimerSource& timers) {
        reminder.reset();
        reminder = std::make_unique<ZQTimeslotReminder>(
            *host, env.sender, env.user, env.userDefaults, times, [this] { return now; }, nullptr, timers);
        host->reminder = reminder.get();
    }
    // The order matters: the reminder refers to the host, and the host's browser page uses the
    // profile, which must outlive it.
    void TearDown() override {
        reminder.reset();
        host.reset();
        delete profile;
    }
    void openPage(const QString& page) {
        host->browser->load(QUrl(platform.pageUrl(page)));
        // The URL is checked as well, since isLoading alone can still be false before the new load
        // has begun. A prefix is enough, so a query may follow.
        ASSERT_TRUE(TestSupport::waitFor([&] {
            return host->browser->url().toString().startsWith(platform.pageUrl(page)) &&
                   !host->browser->page()->isLoading();
        }));
    }
    QList<PlatformRequest> confirmations() const {
        QList<PlatformRequest> found;
        for (const PlatformRequest& request : platform.requests()) {
            if (request.method == "POST" && request.path().endsWith("/updateLevel"))
                found << request;
        }
        return found;
    }
    quint64 stored() {
        return env.userDefaults.value(ZQUserDefaultsKeys::CheckedTimeslotId, 0).toULongLong();
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQTestEnvironment env;
    QWebEngineProfile* profile = new QWebEngineProfile();
    std::unique_ptr<Host> host;
    ManualTimerSource manualTimers; // for a test that moves the reminder's time by hand
    std::unique_ptr<ZQTimeslotReminder> reminder;
    ZQTimeslotReminder::Times times{60000, 50, 10000, 50};
    // Equal to currentTimestamp in the reply below, so both clocks agree. Timeslot 31 starts
    // 1000000 ms later, inside the window of 1800000.
    qint64 now = 1000000;
    QJsonObject timeslots = reply(1000000, {timeslot(31, 2000000)});
    int confirmationStatus = 200;
    // Breaks out of any quoting that pasted it into a script, yet is a
    // header value a browser sends.
    QString token = QStringLiteral("tok'en\"\\</script>');window.stolen=1;//");
};

TEST_F(TimeslotReminder, aDueTimeslotBringsThePromptAlongTheBottomOfThePage) {
    openPage("plain.html");
    reminder->checkTimeslotsFired();
    ASSERT_TRUE(TestSupport::waitFor([&] { return reminder->checkAlert() != nullptr; }));
    EXPECT_EQ(host->shown, QList<double>{2000000});
    EXPECT_EQ(reminder->timeslotId(), 31u);
    // 20 pixels stay free left, right and below: the width is 1000 - 2 * 20 = 960 and the top edge
    // 700 - 20 - 124 = 556.
    EXPECT_EQ(reminder->checkAlert()->geometry(), QRect(20, 700 - 20 - 124, 960, 124));
    const QList<PlatformRequest> asked = platform.requestsTo("/teacher/api/v1/home/9001/timeslots");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().header("authorization"), token.toUtf8());

    // A narrower view stretches it again; a height change alone leaves it.
    host->view.resize(800, 700);
    reminder->adjustAlertIfNeed();
    EXPECT_EQ(reminder->checkAlert()->geometry(), QRect(20, 556, 760, 124));
    // Placed afresh, the prompt would sit at 500 - 20 - 124 = 356, so the unchanged 556 cannot
    // come from a new layout.
    host->view.resize(800, 500);
    reminder->adjustAlertIfNeed();
    EXPECT_EQ(reminder->checkAlert()->geometry(), QRect(20, 556, 760, 124));

    // A classroom page takes it away at once.
    reminder->webViewWillLoadUrl(QUrl(platform.pageUrl("classroom.html?classroom_id=5")));
    EXPECT_EQ(reminder->checkAlert(), nullptr);
}

TEST_F(TimeslotReminder, asksNothingOnClassroomPagesOrWithoutAUser) {
    openPage("classroom.html?classroom_id=5");
    reminder->checkTimeslotsFired();
    openPage("plain.html");
    env.user.setUid(0);
    reminder->checkTimeslotsFired();
    // A request that went out has been answered once no exchange is open.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    EXPECT_TRUE(platform.requestsTo("/teacher/api/v1/home/9001/timeslots").isEmpty());
    EXPECT_TRUE(platform.requestsTo("/teacher/api/v1/home/0/timeslots").isEmpty());
}

TEST_F(TimeslotReminder, anUnansweredPromptGoesShortlyAfterTheStart) {
    makeReminder(manualTimers);
    openPage("plain.html");
    reminder->showPrompt(double(now) + 200);
    ASSERT_NE(reminder->checkAlert(), nullptr);
    // The prompt is due to go 200 + hideDelayMs after now; this stops one millisecond short and
    // the next advance reaches it.
    manualTimers.advance(199 + times.hideDelayMs);
    EXPECT_NE(reminder->checkAlert(), nullptr);
    manualTimers.advance(1);
    EXPECT_TRUE(TestSupport::waitFor([&] { return reminder->checkAlert() == nullptr; }, 2000));
}

TEST_F(TimeslotReminder, noIsStoredAtOnceWithoutAnyRequest) {
    openPage("plain.html");
    reminder->checkTimeslotsFired();
    ASSERT_TRUE(TestSupport::waitFor([&] { return reminder->checkAlert() != nullptr; }));
    reminder->checkAlert()->noButton()->click();
    // Read without waiting: the click itself must have stored the id before it returns.
    EXPECT_EQ(stored(), 31u);
    EXPECT_TRUE(TestSupport::waitFor([&] { return reminder->checkAlert() == nullptr; }));
    // A span in which no confirmation may go out.
    QTest::qWait(300);
    EXPECT_TRUE(confirmations().isEmpty());
}

// The confirmation goes out from the page with the token as it is, however it
// is quoted, and only an accepted one keeps the prompt away.
TEST_F(TimeslotReminder, yesIsStoredOnlyOnceThePlatformAcceptedTheConfirmation) {
    const struct {
        int status;
        quint64 stored;
    } cases[] = {{500, 0}, {401, 0}, {200, 31}};
    openPage("plain.html");
    for (const auto& c : cases) {
        // Each round must count its own confirmation, so those of the round before are dropped.
        platform.clearRequests();
        // A stored 31 would make the check end in AlreadyAnswered and no prompt would come.
        env.userDefaults.remove(ZQUserDefaultsKeys::CheckedTimeslotId);
        confirmationStatus = c.status;
        reminder->checkTimeslotsFired();
        ASSERT_TRUE(TestSupport::waitFor([&] { return reminder->checkAlert() != nullptr; }));
        // Capturing starts before the click so that the warning for a refusal cannot be missed.
        TestSupport::LogCapture log;
        reminder->checkAlert()->yesButton()->click();
        ASSERT_TRUE(TestSupport::waitFor([&] { return confirmations().size() == 1; })) << c.status;
        const PlatformRequest sent = confirmations().first();
        EXPECT_EQ(sent.path(), "/teacher/api/v1/home/9001/timeslot/31/updateLevel");
        EXPECT_EQ(sent.body, "2");
        EXPECT_EQ(sent.header("authorization"), token.toUtf8());
        EXPECT_EQ(sent.header("content-type"), "application/json");
        // The answer has been looked at: an accepted one is stored, a refused one logged.
        ASSERT_TRUE(TestSupport::waitFor([&] {
            // Either outcome ends the wait. Checking stored() for 0 right after the click would
            // pass before the answer was in.
            return stored() != 0 || !log.texts(QtWarningMsg).filter("was refused").isEmpty();
        })) << c.status;
        EXPECT_EQ(stored(), c.stored) << c.status;
        // The prompt goes even when the platform refused; with nothing stored, the next check can
        // bring it again.
        EXPECT_EQ(reminder->checkAlert(), nullptr);
    }
}

} // namespace
