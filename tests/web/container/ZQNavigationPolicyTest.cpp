// Every navigation's decision, against a container that records what it is asked.
#include "web/container/ZQNavigationPolicy.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Runs navigations through a real policy and checks the verdict, the resulting state and the exact
// order of callbacks. The host and the states it makes append to one shared log, so a step of
// either kind that is missing, extra or out of place fails the comparison. Tests steer the policy
// by setting plain fields on the host before navigating, then read back the log and the top state.
class RecordingState : public ZQBaseState {
public:
    // The log is borrowed from the host that makes the state, so the host must outlive it.
    RecordingState(ZQStateKind kind, const QString& url, bool reload, QStringList* log,
                   const ZQStateContext& context)
        : ZQBaseState(url, context)
        , kind(kind)
        , reload(reload)
        , m_log(log) {}
    void onWillSetActive() override { m_log->append("activate " + name()); }
    void onKillActive() override { m_log->append("deactivate " + name()); }
    void leaveClassroom() override { m_log->append("leave " + name()); }
    bool isClassroom() const override { return kind == ZQStateKind::ClassRoom; }
    // Deliberately differs from the classroom_id=9 used in the URLs, so a match on room-7 shows
    // the id came from the state and not from the query.
    QString roomId() const override { return "room-7"; }
    QString name() const {
        // Indexed by the numeric value of the kind, so the order here must follow the enumerators.
        // A kind added without a name would read past the end.
        static const char* names[] = {"home", "pretest", "classroom", "ittest", "base"};
        return QString::fromLatin1(names[int(kind)]);
    }
    ZQStateKind kind;
    bool reload;

private:
    QStringList* m_log;
};

class RecordingHost : public ZQNavigationHost {
public:
    QStringList log;
    bool webLogin = false;
    QString rewrite;
    bool nativeOpen = false;
    bool itTestClass = true;
    QString trainingHost = "train.example";
    ZQTestEnvironment env;
    // Holds references into env, so it has to be declared after it: members are initialised in
    // declaration order.
    const ZQStateContext states{env.qos, env.notifications, env.preClassTest};

    void webViewWillLoadUrl(const QUrl&) override { log.append("willLoad"); }
    bool isWebLogin() const override { return webLogin; }
    void activeLogout() override { log.append("logout"); }
    // The argument is ignored, so a rewrite stays in force for later navigations until a test
    // replaces it.
    QUrl switchedUrl(const QUrl&) override { return QUrl(rewrite); }
    void loadSwitchedUrl(const QUrl& url) override { log.append("load " + url.toString()); }
    void outsidePollingRun() override { log.append("outside"); }
    void insidePollingRun() override { log.append("inside"); }
    void getUserInfoFromCookie() override { log.append("cookie"); }
    void setHomeUrl(const QString&) override { log.append("home"); }
    void userBackFromWebClassroom() override { log.append("backFromRoom"); }
    bool hasNativeClassroom() const override { return nativeOpen; }
    void showNativeRoom(const QString&) override {
        log.append("native");
        // Remembers the open window, which lets a following request for a native room see it
        // through hasNativeClassroom.
        nativeOpen = true;
    }
    // Creation itself logs nothing; a new state shows up only through its activate entry.
    std::unique_ptr<ZQBaseState> makeState(ZQStateKind kind, const QString& url, bool reload) override {
        if (kind == ZQStateKind::ItTest && !itTestClass)
            return nullptr;
        return std::make_unique<RecordingState>(kind, url, reload, &log, states);
    }
    void showMacMindFlash(const QString&) override { log.append("training"); }
    QString trainingSiteHost() const override { return trainingHost; }
    void scaleForUrl(const QUrl&) override { log.append("scale"); }
};

using Type = ZQNavigationAction::Type;

class NavigationPolicy : public ::testing::Test {
protected:
    // Clearing first leaves the log with this navigation alone, so setup navigations do not show
    // up in later expectations. Host fields keep their values between calls.
    bool go(const QString& url, Type type = Type::Other, bool mainFrame = true) {
        host.log.clear();
        return policy.decide({QUrl(url), mainFrame, type});
    }
    // The cast holds because makeState builds nothing but RecordingState. The result is null when
    // no state is on top, and should be fetched again after each navigation, which may replace the
    // state.
    RecordingState* state() const { return static_cast<RecordingState*>(policy.topState()); }
    // Declared before the policy so that it is destroyed after it; the policy holds its address
    // and the states point into its log.
    RecordingHost host;
    ZQNavigationPolicy policy{&host};
};

TEST_F(NavigationPolicy, CancelsOrPassesWithoutTouchingTheState) {
    go("https://p.example/students/home");
    ASSERT_TRUE(state());
    const struct {
        const char* url;
        bool mainFrame, webLogin;
        const char* rewrite;
        bool allowed;
        QStringList log;
    } cases[] = {
        {"about:blank", false, false, "", false, {"willLoad"}},
        {"about:blank", true, false, "", false, {"willLoad"}},
        {"https://ads.example/frame", false, false, "", true, {"willLoad"}},
        {"https://p.example/user/login", true, true, "", false, {"willLoad", "logout"}},
        {"https://p.example/students/home",
         true,
         false,
         "https://line1.example/students/home",
         false,
         {"willLoad", "load https://line1.example/students/home"}},
    };
    // The rows share one policy and its home state, so both host fields are set again for each row
    // to stop one leaking into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        host.webLogin = c.webLogin;
        host.rewrite = c.rewrite;
        EXPECT_EQ(go(c.url, Type::Other, c.mainFrame), c.allowed);
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(state()->kind, ZQStateKind::StudentHome);
    }
}

TEST_F(NavigationPolicy, ALoginPageWhileNotLoggedInGetsABaseState) {
    // The same URL is cancelled with a logout when webLogin is true; here it is false, so the page
    // loads.
    EXPECT_TRUE(go("https://p.example/user/login"));
    EXPECT_EQ(host.log, (QStringList{"willLoad", "outside", "activate base", "scale"}));
}

TEST_F(NavigationPolicy, ChoosesTheStateByPath) {
    // Near neighbours show which part of the URL decides. Adding /ittest to /teacherkez/home
    // changes the kind from Base to ItTest but keeps the cookie and home steps. With
    // classroom_id=9, /replay.html still gets Base and runs outside polling, while /room gets
    // ClassRoom and runs inside polling.
    const struct {
        const char* url;
        ZQStateKind kind;
        QStringList log;
    } cases[] = {
        {"https://p.example/studentclient/home",
         ZQStateKind::StudentHome,
         {"willLoad", "outside", "cookie", "home", "activate home", "scale"}},
        {"https://p.example/teacherkez/home",
         ZQStateKind::Base,
         {"willLoad", "outside", "cookie", "home", "activate base", "scale"}},
        {"https://p.example/teacherkez/home/ittest",
         ZQStateKind::ItTest,
         {"willLoad", "outside", "cookie", "home", "activate ittest", "scale"}},
        {"https://p.example/kova-teacher-client/waitingForClass.html",
         ZQStateKind::Base,
         {"willLoad", "outside", "cookie", "home", "activate base", "scale"}},
        {"https://p.example/preview-lesson-teacher/1",
         ZQStateKind::ClassPreTest,
         {"willLoad", "outside", "activate pretest", "scale"}},
        {"https://p.example/kova-student/review",
         ZQStateKind::ItTest,
         {"willLoad", "outside", "activate ittest", "scale"}},
        {"https://other.example/connect",
         ZQStateKind::Base,
         {"willLoad", "outside", "activate base", "scale"}},
        {"https://p.example/replay.html?classroom_id=9",
         ZQStateKind::Base,
         {"willLoad", "outside", "activate base", "scale"}},
        {"https://p.example/room?classroom_id=9&nativeType=no",
         ZQStateKind::ClassRoom,
         {"willLoad", "inside", "activate classroom", "scale"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new policy per row starts without a state, so no deactivate or leave entries from the
        // previous row enter the log. The log is cleared by hand because go() drives the fixture's
        // policy.
        ZQNavigationPolicy fresh(&host);
        host.log.clear();
        EXPECT_TRUE(fresh.decide({QUrl(QString::fromLatin1(c.url)), true, Type::Other}));
        auto* made = static_cast<RecordingState*>(fresh.topState());
        ASSERT_TRUE(made);
        EXPECT_EQ(made->kind, c.kind);
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(fresh.topUrl(), QString::fromLatin1(c.url));
        if (c.kind == ZQStateKind::ClassRoom) {
            EXPECT_EQ(fresh.currentClassroomID(), "room-7");
        }
    }
}

TEST_F(NavigationPolicy, TheTrainingSiteAndANativeClassroomAreCancelled) {
    go("https://p.example/students/home");
    EXPECT_FALSE(go("https://train.example/connect?x=1"));
    // The home state is both deactivated and left, and nothing replaces it. The same /connect path
    // on other.example passes and gets a Base state, so the host name decides.
    EXPECT_EQ(host.log, (QStringList{"willLoad", "deactivate home", "leave home", "outside", "training"}));
    EXPECT_EQ(state(), nullptr);

    go("https://p.example/students/home");
    EXPECT_FALSE(go("https://p.example/room?classroom_id=9&nativeType=1"));
    // Unlike the training site, opening a native room deactivates home without leaving it, and the
    // top URL stays on the home page.
    EXPECT_EQ(host.log, (QStringList{"willLoad", "deactivate home", "native"}));
    EXPECT_EQ(state(), nullptr);
    EXPECT_EQ(policy.topUrl(), "https://p.example/students/home");
    // A second request while the window is open presents nothing.
    EXPECT_FALSE(go("https://p.example/room?nativeType=true&classroom_id=9"));
    EXPECT_EQ(host.log, (QStringList{"willLoad"}));
}

TEST_F(NavigationPolicy, AReloadOfAClassroomKeepsItsSessionAndSkipsTheWindowSize) {
    go("https://p.example/room?classroom_id=9");
    EXPECT_TRUE(go("https://p.example/room?classroom_id=9", Type::Reload));
    // The missing leave entry is what shows the session was kept, and the missing scale entry that
    // the window size was left alone.
    EXPECT_EQ(host.log, (QStringList{"willLoad", "deactivate classroom", "inside", "activate classroom"}));
    EXPECT_TRUE(state()->reload);

    policy.setUserRefresh(true);
    go("https://p.example/room?classroom_id=9", Type::Reload);
    EXPECT_EQ(host.log.last(), "scale");
    // The navigation uses up the flag, so it covers one reload and must be set again for another.
    EXPECT_FALSE(policy.userRefresh());

    // Leaving the classroom for home marks the return.
    go("https://p.example/students/home", Type::BackForward);
    EXPECT_TRUE(host.log.contains("leave classroom"));
    EXPECT_TRUE(host.log.contains("backFromRoom"));
    EXPECT_TRUE(policy.isNavigationTypeBack());
    go("https://p.example/students/home");
    // The state being replaced is now home, not a classroom, so no return is reported.
    EXPECT_FALSE(host.log.contains("backFromRoom"));
}

TEST_F(NavigationPolicy, ADeviceTestPageWithoutAStateClassGetsNoState) {
    host.itTestClass = false;
    EXPECT_TRUE(go("https://p.example/ittest"));
    EXPECT_EQ(state(), nullptr);
    // With a null state the activate step drops out, but polling and scaling still run and the
    // page is allowed.
    EXPECT_EQ(host.log, (QStringList{"willLoad", "outside", "scale"}));
}

TEST(NavigationFlags, NativeTypeReadsLikeAFlag) {
    // Leading space, sign and zeros are skipped, then the next character decides: %20+007 decodes
    // to a space, a plus and 007, reaches 7 and is true, while 0 runs out of digits and is false.
    // The key is case sensitive, and the first of two duplicates wins, so 0 followed by 1 is
    // false.
    const struct {
        const char* query;
        bool flag;
    } cases[] = {
        {"nativeType=1", true},
        {"nativeType=true", true},
        {"nativeType=YES", true},
        {"nativeType=%20+007", true},
        {"nativeType=-9", true},
        {"nativeType=0", false},
        {"nativeType=no", false},
        {"nativeType=false", false},
        {"nativeType=", false},
        {"nativeType", false},
        {"", false},
        {"nativetype=1", false},
        {"nativeType=0&nativeType=1", false},
        {"x=1&nativeType=t", true},
    };
    for (const auto& c : cases) {
        QUrl url("https://p.example/room");
        url.setQuery(QString::fromLatin1(c.query));
        EXPECT_EQ(ZQNavigationPolicy::nativeFlag(url), c.flag) << c.query;
    }
}

} // namespace
