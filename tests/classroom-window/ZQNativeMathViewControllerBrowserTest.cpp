// The native classroom window with its courseware page in the real browser.
#include "NativeWindowFixture.h"
#include "classroom-window/layout/ZQClassroomLayout.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "panels/alerts/ZQMAlertController.h"
#include "panels/alerts/ZQMAlertNSButton.h"
#include "panels/alerts/ZQMAlertView.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/cards/ZQNCardSelController.h"
#include "panels/command/ZQChineseCmdController.h"
#include "panels/command/ZQChineseCmdItem.h"
#include "panels/courseware/ZQMPPTErrorView.h"
#include "panels/courseware/ZQMPPTLoading.h"
#include "panels/courseware/ZQPPLoadingTool.h"
#include "panels/notices/ZQMToastManager.h"
#include "panels/topbar/ZQNTopBar.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQBrowserSetup.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/polling/ZQRoomMvpHelper.h"

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

using NativeWindowBrowser = NativeWindowFixture;

// A page of any host that tells its parent the cookies it sees.
const char* const CookieFramePage = R"(<!DOCTYPE html><html><body><script>
parent.postMessage({ host: location.hostname, cookie: document.cookie }, '*');
</script></body></html>)";

// QJsonArray::last() must not be called on an empty array, so no events gives an empty object. An
// expectation on a field of it then fails with a plain mismatch instead of stopping the run. An
// entry that is no object also comes back empty.
QJsonObject lastOf(const QJsonArray& events) {
    return events.isEmpty() ? QJsonObject() : events.last().toObject();
}

// Readable in a failure; without the sending time.
std::string text(const QJsonValue& value) {
    // The value is copied into a local object, so removing the time leaves the caller's array as
    // it was. QJsonObject keeps its keys sorted, so two objects with the same fields give the same
    // text in whatever order they were filled. A value that is no object reads as "{}".
    QJsonObject object = value.toObject();
    object.remove("timestamp");
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The order matters here: route, login and agent are set up before the window exists, because its
// first load already uses them. After that the test looks at the native side, then at what the
// page itself sees, then at the bridge, and enters the room last.
TEST_F(NativeWindowBrowser, TeachersWindowLoadsTheCoursewareWithCookiesAgentAndEvents) {
    // The frame page is served by the same test server as the courseware. One route therefore
    // answers under both host names used further down.
    platform.route("GET", "/frames/cookie.html", [](const PlatformRequest&) {
        PlatformResponse response;
        response.contentType = "text/html; charset=utf-8";
        response.body = CookieFramePage;
        return response;
    });
    // A token with the characters that would end the script's strings.
    login(true, QStringLiteral("tok'en\"1\\"));
    // The main container gave the shared profile the program's agent first.
    ZQBrowserSetup::applyUserAgent(profile);
    make(coursewareUrl("classroom_id=77&token=room-token&roomType=1V6"));

    // The page is told how much room the top bar takes from it: board_top=62 is the same 62 that
    // the web view has as its y below. Changing the bar's height means changing both expectations.
    EXPECT_TRUE(window->loadedUrl().endsWith("&board_top=62&board_left=0"))
        << window->loadedUrl().toStdString();
    EXPECT_EQ(page()->url().toString(), window->loadedUrl());
    // The six seats come from roomType=1V6 in the address. Without that parameter the window
    // counts four.
    EXPECT_EQ(window->sTotalCount(), 6u);
    EXPECT_EQ(window->pptWebView()->geometry(), QRect(0, 62, 1122, 708));
    EXPECT_EQ(room.classroom.classroomId(), "77");
    EXPECT_EQ(room.classroom.mathController(), window.get());

    // The page reads its cookies through document.cookie, so this shows what arrived and not what
    // was set. The token comes back with its single quote, double quote and backslash unchanged.
    // If one of them were not escaped on the way, the string would be cut short or the script
    // would not parse.
    const QString cookie = evaluate("document.cookie").toString();
    EXPECT_TRUE(cookie.contains("kez-type=t")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("kez-token=tok'en\"1\\")) << cookie.toStdString();
    const QString agent = evaluate("navigator.userAgent").toString();
    // The profile already carried the program's agent when the window was made. Appending it a
    // second time would give a count of 2 here.
    EXPECT_EQ(agent.count(" Tandeo/"), 1) << agent.toStdString();
    EXPECT_TRUE(agent.endsWith("/Mac"));

    // Frames of the platform's host see the cookies; a frame of another host gets none.
    run(QStringLiteral(
            "window.frameCookies = [];"
            "addEventListener('message', function (e) { frameCookies.push(e.data); });"
            "['%1', '%2'].forEach(function (src) {"
            "  var f = document.createElement('iframe'); f.src = src; document.body.appendChild(f);"
            "})")
            .arg(platform.baseUrl() + "/frames/cookie.html",
                 QString(platform.baseUrl() + "/frames/cookie.html").replace("127.0.0.1", "localhost")));
    // Both answers must be in before the loop below, which would otherwise pass over an empty or
    // half-filled list without testing anything.
    ASSERT_TRUE(TestSupport::waitFor([&] { return evaluate("frameCookies.length").toInt() == 2; }, 20000));
    // The frames may answer in either order, so the expectation is chosen by the host each one
    // reports and not by its position.
    for (const QJsonValue& seen : evaluate("frameCookies").toArray()) {
        const QJsonObject frame = seen.toObject();
        const bool platformHost = frame.value("host") == "127.0.0.1";
        EXPECT_EQ(frame.value("cookie").toString().contains("kez-token"), platformHost)
            << frame.value("host").toString().toStdString();
    }

    // The page asks for the events the window takes: the teacher's command panel among them.
    ask("eventList", QJsonObject());
    // The reply crosses from the page's process and back, so it is polled for and not read
    // straight after the request.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !replies("eventList").isEmpty(); }));
    const QString list = replies("eventList").first().toObject().value("data").toString();
    // The names are looked up with their JSON quotes, so a longer event name that merely contains
    // one of them would not count as a match.
    EXPECT_TRUE(list.contains("\"showChineseCmd\""));
    EXPECT_TRUE(list.contains("\"getAppEnv\""));
    EXPECT_TRUE(list.contains("\"enterNativeRoom\""));

    // Entering the native room shows the card shelf, the class's title and its clock.
    EXPECT_FALSE(window->cardContainerView()->isVisible());
    // The class clock is set before the room is entered. 65 s after the start reads as "01:05"
    // once the timer has ticked. Advancing the timers by 1000 ms fires the tick but does not move
    // classNow, which is why the label does not say "01:06".
    classNow = ClassStart + 65 * 1000;
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    EXPECT_TRUE(window->cardContainerView()->isVisible());
    // A teacher's window has no shelf to show.
    EXPECT_TRUE(window->cardContainerView()->geometry().isEmpty());
    EXPECT_EQ(window->topBar()->labClassName()->text(), "Lesson 7");
    timers.advance(1000);
    EXPECT_EQ(window->topBar()->labTime()->text(), "01:05");
    EXPECT_EQ(window->roomInfo()->sTotalCount, 6u);
    ASSERT_TRUE(tiles.tileOf(Student));
    // The window is the tile's delegate, and the drag test below reaches the window through this
    // pointer. The cast picks the right base part of the window for the comparison.
    EXPECT_EQ(tiles.tileOf(Student)->delegate, static_cast<ZQMLiveViewDelegate*>(window.get()));
}

// The first panel is opened by the page through the bridge and the second by a direct call on the
// window, so both ways in meet in the same list of presented controllers.
TEST_F(NativeWindowBrowser, ThePageOpensTheTeachersPanels) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    ask("showChineseCmd", QJsonObject());
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return !Presentation::presentedControllers(window.get()).isEmpty(); }));
    // The newest controller is last in the list. The cast gives null for a controller of another
    // kind, and the assertion after it stops the test before it is used.
    auto* commands =
        qobject_cast<ZQChineseCmdController*>(Presentation::presentedControllers(window.get()).last());
    ASSERT_TRUE(commands);
    // "All", then the room's students.
    QList<quint64> ids;
    for (const ZQRoomUser& student : commands->students())
        ids << student.userid;
    // The ids are sorted because the order of the rows is not what is tested. The row for everyone
    // has the id 0 and so comes first. The teacher is not among the rows.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<quint64>{0, Student, Classmate}));

    // The card chooser for a student takes the command panel's place.
    window->sendStarToStudentWithUserName("Amy", Student);
    // Exactly one controller is left, so the command panel has gone and is not merely covered by
    // the chooser.
    const QList<QWidget*> presented = Presentation::presentedControllers(window.get());
    ASSERT_EQ(presented.size(), 1);
    auto* chooser = qobject_cast<ZQNCardSelController*>(presented.first());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->userName(), "Amy");
    // The id goes in as a number and is kept by the chooser as decimal text.
    EXPECT_EQ(chooser->userId(), QString::number(Student));
    EXPECT_EQ(chooser->cardDelegate(), static_cast<ZQNSelectCardProtocol*>(window.get()));
}

// The same window with a student's login: the cookie says "s" instead of "t", and the list of
// events offered to the page is shorter.
TEST_F(NativeWindowBrowser, StudentsPageIsNotOfferedTheCommandPanel) {
    login(false);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    const QString cookie = evaluate("document.cookie").toString();
    EXPECT_TRUE(cookie.contains("kez-type=s")) << cookie.toStdString();
    ask("eventList", QJsonObject());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !replies("eventList").isEmpty(); }));
    // Here the name is looked up without quotes, which is the stricter test for something absent,
    // since it must not occur even as part of another name.
    EXPECT_FALSE(replies("eventList").first().toObject().value("data").toString().contains("showChineseCmd"));
    // Four students and the teacher in the column.
    EXPECT_EQ(window->layoutImp()->videoFrames().size(), 5);
}

// One room is used from start to end, and the expected totals build on each other: moveCamera
// grows to 4, 6 and 8, clientToClassroom to 5 and 6. A step added in the middle shifts the counts
// and the indexes of those after it.
TEST_F(NativeWindowBrowser, TilesMovesAndTheTeachersChoicesReachThePage) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token&roomType=1V6"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    const auto student = tiles.tileOf(Student);
    const auto own = tiles.tileOf(Teacher);
    ASSERT_TRUE(student && own);
    // The calls below go through the tile's own delegate pointer, the way a tile reports to the
    // window.
    ZQMLiveViewDelegate* delegate = student->delegate;
    ZQRoomUser amy;
    amy.userid = Student;
    amy.role = 2;

    // A drag: the embedded tile takes its size on stage about its centre; moves
    // go out at most every 0.5 s; the end closes it.
    QWidget view(window.get());
    // The centre of this frame is (1100 + 75, 300 + 56.5) = (1175, 356.5). It has to stay there
    // when the tile grows at the start of the drag. Widgets have whole pixels, so both centres are
    // rounded before they are compared.
    view.setGeometry(1100, 300, 150, 113);
    delegate->videoViewTouchesBegan(&view, QPointF(), 1, amy, true);
    const QSizeF stage = ZQAllActiveLayout::getActiveSize(window->frameOfActiveRegion());
    EXPECT_EQ(view.size(), stage.toSize());
    EXPECT_EQ(QRectF(view.geometry()).center().toPoint(), QPointF(1175, 356.5).toPoint());
    // Each step alone is below 500 ms, and two neighbours together make 501 ms, just above it. Of
    // the four moves exactly two can therefore be sent. With steps of 250 ms the result would hang
    // on how the limit itself is treated.
    for (const qint64 step : {300, 201, 300, 201}) {
        wallNow += step;
        // The tile is moved before the delegate is called, because the reported frame is that of
        // the view at the time of the call.
        view.move(view.pos() + QPoint(-10, 0));
        delegate->videoViewTouchesMove(&view, QPointF(), 1, amy);
    }
    ASSERT_TRUE(delegate->offlineUserFrame());
    EXPECT_EQ(delegate->offlineUserFrame()->uid, Student);
    // During the drag the window keeps the user's last frame, and the end of the drag clears it
    // again. The pointer is therefore checked before it is read.
    EXPECT_EQ(delegate->offlineUserFrame()->frame, QRectF(view.geometry()));
    delegate->videoViewTouchesEnd(&view, QPointF(), 1, amy);
    EXPECT_FALSE(delegate->offlineUserFrame());
    // Four events are one start, two moves and one end. They are counted in the page, after the
    // bridge has carried them over.
    ASSERT_TRUE(waitForReceived("moveCamera", 4));
    QStringList actions;
    for (const QJsonValue& move : received("moveCamera")) {
        const QJsonObject event = move.toObject();
        actions << event.value("action").toString();
        EXPECT_EQ(event.value("uid").toInteger(), qint64(Student));
        EXPECT_EQ(event.value("role").toInteger(), 2);
        // The fields beginning with "o" describe the slot with the index given in the call, here
        // 150 by 113 for index 1. The view itself has already grown to its size on stage, so its
        // present size would not match.
        EXPECT_EQ(event.value("owidth").toDouble(), 150);
        EXPECT_EQ(event.value("oheight").toDouble(), 113);
    }
    // Of four moves, the two that came more than 0.5 s after the last one sent.
    EXPECT_EQ(actions, (QStringList{"start", "moving", "moving", "end"}));

    // The program moves the own tile: its slot is the corner of the courseware.
    ZQRoomUser tom;
    tom.userid = Teacher;
    tom.role = 1;
    own->delegate->contentViewAtIndex(0, tom, QRectF(10, 70, 225.5, 169));
    // This call adds two events to the four of the drag, and the last of them is the end. The slot
    // of index 0 is told as 225 by 168, while the width of the new frame keeps its fraction,
    // 225.5.
    ASSERT_TRUE(waitForReceived("moveCamera", 6));
    const QJsonObject ownEnd = lastOf(received("moveCamera"));
    EXPECT_EQ(ownEnd.value("action"), "end");
    EXPECT_EQ(ownEnd.value("owidth").toDouble(), 225);
    EXPECT_EQ(ownEnd.value("oheight").toDouble(), 168);
    EXPECT_EQ(ownEnd.value("width").toDouble(), 225.5);

    // A double click: start and end with the frame as it is; an index past the
    // slots has no slot to tell.
    view.setGeometry(300, 200, 220, 165);
    // Index 99 lies past the slots. The window still reports the double click with the view's own
    // x and width, but ox and owidth are 0, so an index out of range must not be used to read a
    // slot.
    delegate->videoViewDoubleClick(&view, QPointF(), 99, amy);
    ASSERT_TRUE(waitForReceived("moveCamera", 8));
    const QJsonArray moves = received("moveCamera");
    for (const QJsonValue& move : {moves[6], moves[7]}) {
        const QJsonObject event = move.toObject();
        EXPECT_EQ(event.value("x").toDouble(), 300);
        EXPECT_EQ(event.value("width").toDouble(), 220);
        EXPECT_EQ(event.value("ox").toDouble(), 0);
        EXPECT_EQ(event.value("owidth").toDouble(), 0);
    }
    EXPECT_EQ(moves[6].toObject().value("action"), "start");
    EXPECT_EQ(moves[7].toObject().value("action"), "end");

    // The window's regions; all students on stage through the live business and its layout.
    EXPECT_TRUE(window->isRectValide(QRectF(10, 70, 200, 150)));
    // This rectangle runs from x = 1000 to 1200 and so leaves a courseware area 1122 wide. The one
    // before it ends at x = 210 and lies inside.
    EXPECT_FALSE(window->isRectValide(QRectF(1000, 70, 200, 150)));
    EXPECT_EQ(window->getPPTWebViewFrame(), window->frameOfActiveRegion());
    window->allStudentsOnStage(true);
    // The student's tile gets one stage frame and the teacher's own tile none, so the call reaches
    // students only.
    EXPECT_EQ(student->callsNamed("setVideoFrameForActive").size(), 1);
    EXPECT_TRUE(own->callsNamed("setVideoFrameForActive").isEmpty());

    // Cards, commands and chat.
    window->afterSelectCardWithCardId("3", "0", 1);
    // The receiver "0" in the first card stands for the whole class, and the message then carries
    // no uid. A real student is named in the message, as text for a card and as a number for a
    // command.
    window->afterSelectCardWithCardId("4", QString::number(Student), -1);
    window->afterSelectCmdWithCmdId(2, "Sit down", 0);
    window->afterSelectCmdWithCmdId(5, "Listen", qint64(Student));
    window->sendTxtMsg("hello");
    ASSERT_TRUE(waitForReceived("clientToClassroom", 5));
    // The moves are counted again after the other messages have arrived, which shows that cards,
    // commands and chat send no moveCamera of their own.
    EXPECT_EQ(received("moveCamera").size(), 8);
    const QJsonArray sent = received("clientToClassroom");
    EXPECT_EQ(text(sent[0]), text(QJsonObject{{"type", "SendStudentCard"},
                                              {"data", QJsonObject{{"cardId", 3}, {"cardPoint", 1}}}}));
    EXPECT_EQ(sent[1].toObject().value("data").toObject().value("uid"), QString::number(Student));
    EXPECT_EQ(text(sent[2]),
              text(QJsonObject{{"type", "chineseCommand"},
                               {"data", QJsonObject{{"commandId", 2}, {"content", "Sit down"}}}}));
    EXPECT_EQ(sent[3].toObject().value("data").toObject().value("userId"), qint64(Student));
    // The classroom id, kept by the window as text, goes out as the number 77. The teacher has the
    // roleType 0 here, although the same teacher's role in the room is 1, so the two numberings
    // must not be mixed.
    EXPECT_EQ(text(sent[4]), text(QJsonObject{{"type", "messages"},
                                              {"data", QJsonObject{{"userId", qint64(Teacher)},
                                                                   {"roleType", 0},
                                                                   {"classroomId", 77},
                                                                   {"userName", "Tom(T)"},
                                                                   {"content", "hello"}}}}));

    // A video mode a tile refuses: a warning and nothing for the page; one that works tells it.
    student->categoryResult = 1;
    window->videoLimit();
    EXPECT_TRUE(
        toasts().contains(QString::fromUtf8("视频模式切换失败|") + ZQMToastManager::colorForType(2).name()));
    student->categoryResult = 0;
    window->videFluent();
    ASSERT_TRUE(waitForReceived("clientToClassroom", 6));
    // Messages arrive in order, so one sent for the refused mode would have come before this one
    // and made seven. Six in all proves that the refusal stayed silent.
    EXPECT_EQ(received("clientToClassroom").size(), 6);
    EXPECT_EQ(text(lastOf(received("clientToClassroom"))),
              text(QJsonObject{{"type", "videoType"}, {"data", QJsonObject{{"videoType", "2"}}}}));
    EXPECT_TRUE(
        toasts().contains(QString::fromUtf8("已切换为流畅模式|") + ZQMToastManager::colorForType(1).name()));
}

// Each mode runs twice with the same tile, first refused and then accepted. The test checks three
// things each time: the call the tile got, the toast, and what reached the page.
TEST_F(NativeWindowBrowser, EachVideoModeAsksItsCategoryAndTellsThePageAndTheUser) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    const auto student = tiles.tileOf(Student);
    ASSERT_TRUE(student);
    const QString refused = QString::fromUtf8("视频模式切换失败|") + ZQMToastManager::colorForType(2).name();
    // The method is held as a pointer to member, so the three modes share one loop. The category
    // is both what the tile is asked for and, as text, the videoType the page is told.
    const struct {
        const char* name;
        void (ZQNativeMathViewController::*choose)();
        qint64 category;
        const char* told;
    } cases[] = {
        {"minimal", &ZQNativeMathViewController::videoLimit, 1, "已切换为极简模式"},
        {"fluent", &ZQNativeMathViewController::videFluent, 2, "已切换为流畅模式"},
        {"clear", &ZQNativeMathViewController::videoHighQuality, 0, "已切换为清晰模式"},
    };
    // Counts the accepted switches only. It is raised just before each wait, so a message sent
    // after a refusal would leave more in the page than the final count allows.
    qsizetype sent = 0;
    for (const auto& c : cases) {
        const QString asked = QStringLiteral("changeVideoCategory(%1)").arg(c.category);
        // A tile refuses: a warning, and nothing for the page.
        student->calls.clear();
        student->categoryResult = 1;
        ((*window).*c.choose)();
        EXPECT_EQ(student->callsNamed("changeVideoCategory"), QStringList{asked}) << c.name;
        EXPECT_EQ(toasts(), QStringList{refused}) << c.name;
        // The toast has to run out before the next choice, because the lists below are compared
        // whole and an old toast would still be in them.
        timers.advance(ZQMToastManager::ToastMs);

        student->calls.clear();
        student->categoryResult = 0;
        ((*window).*c.choose)();
        EXPECT_EQ(student->callsNamed("changeVideoCategory"), QStringList{asked}) << c.name;
        EXPECT_EQ(toasts(),
                  QStringList{QString::fromUtf8(c.told) + "|" + ZQMToastManager::colorForType(1).name()})
            << c.name;
        timers.advance(ZQMToastManager::ToastMs);
        ASSERT_TRUE(waitForReceived("clientToClassroom", int(++sent))) << c.name;
        EXPECT_EQ(text(lastOf(received("clientToClassroom"))),
                  text(QJsonObject{{"type", "videoType"},
                                   {"data", QJsonObject{{"videoType", QString::number(c.category)}}}}))
            << c.name;
    }
    // Only the accepted switches reached the page.
    EXPECT_EQ(received("clientToClassroom").size(), sent);
}

// The alert the window presents now, or none.
ZQMAlertController* presentedAlert(QWidget* host) {
    // Only the newest controller is looked at. If that is another kind of panel, the cast gives
    // null, just as when nothing is presented.
    const QList<QWidget*> presented = Presentation::presentedControllers(host);
    return presented.isEmpty() ? nullptr : qobject_cast<ZQMAlertController*>(presented.last());
}

// The question whether the window may close has an effect of its own. During the class it puts up
// the alert and answers false, and the button the user clicks decides later. The test answers once
// with each button.
TEST_F(NativeWindowBrowser, ClosingAsksOnlyDuringTheClass) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));

    classNow = ClassStart + 5000;
    EXPECT_FALSE(window->isCloseAllowed());
    ZQMAlertController* alert = presentedAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertView()->message(), ZQLocalize::localizeTips(env.user, "Tips_Exit_Classroom"));
    // Continue the class.
    QTest::mouseClick(alert->alertView()->buttons().at(1), Qt::LeftButton);
    EXPECT_FALSE(window->hasExited());
    EXPECT_TRUE(dismissed.isEmpty());

    // The first alert has been answered, so asking again presents another one, and the pointer has
    // to be fetched anew.
    EXPECT_FALSE(window->isCloseAllowed());
    alert = presentedAlert(window.get());
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->alertView()->buttons().at(0), Qt::LeftButton);
    EXPECT_TRUE(window->hasExited());
    EXPECT_TRUE(window->closeAllowed());
    EXPECT_EQ(dismissed, QStringList{"77"});
    // Leaving takes the page away, unregisters the window from the classroom and stops the
    // polling. From here on nothing can be evaluated in the page, so the rest is read from native
    // state.
    EXPECT_FALSE(window->pptWebView());
    EXPECT_FALSE(room.classroom.mathController());
    EXPECT_FALSE(window->mvpHelper()->running());

    // Leaving again, and panel callbacks after leaving, do nothing.
    window->userExit();
    EXPECT_FALSE(window->isCloseAllowed());
    window->showIM();
    window->sendTxtMsg("late");
    window->afterSelectCardWithCardId("1", "0", 1);
    window->videoLimit();
    window->getMessageStatus();
    // The list still has one entry, so leaving twice tells the owner only once. The chat box and
    // the live business are still null, so the late calls did not create them again.
    EXPECT_EQ(dismissed, QStringList{"77"});
    EXPECT_FALSE(window->chatBoxView());
    EXPECT_FALSE(window->liveBusiness());
}

// The class clock is read when the window is asked to close. One second before the start is enough
// to leave without an alert, and the second question neither asks nor dismisses again.
TEST_F(NativeWindowBrowser, ClosingBeforeTheClassLeavesAtOnce) {
    login(false);
    make(coursewareUrl("classroom_id=78&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Student, 2));
    classNow = ClassStart - 1000;
    EXPECT_FALSE(window->isCloseAllowed());
    EXPECT_FALSE(presentedAlert(window.get()));
    EXPECT_EQ(dismissed, QStringList{"78"});
    EXPECT_FALSE(window->isCloseAllowed());
    EXPECT_EQ(dismissed.size(), 1);
}

TEST_F(NativeWindowBrowser, LoginPagesEndTheClassOnlyInTheMainFrame) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    // The frame sets a flag once it has loaded. Without waiting for it, the check that the class
    // goes on could pass before the login page had been requested at all.
    run(QStringLiteral("var f = document.createElement('iframe'); f.src = '/pages/login.html';"
                       "f.onload = function () { window.frameLoaded = true; };"
                       "document.body.appendChild(f)"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return evaluate("!!window.frameLoaded").toBool(); }));
    EXPECT_FALSE(window->hasExited());

    run("location.href = '/pages/login.html'");
    ASSERT_TRUE(TestSupport::waitFor([&] { return window->hasExited(); }));
    EXPECT_EQ(dismissed, QStringList{"77"});
}

TEST_F(NativeWindowBrowser, EveryLoadIsTimedFromTheWindowsCreation) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"), QSize(1280, 800), false);
    // The window was made without waiting for its page, so the clock moves by 1500 ms while the
    // first load is still under way.
    wallNow += 1500;
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
    // Collects the ranges of all load events so far in the order they were reported. Every other
    // event is passed over.
    auto loadTimes = [&] {
        QList<qint64> ranges;
        for (const auto& [subEvent, fields] : env.qos.subEvents()) {
            if (subEvent == "ENTER_CLASSROOM_LOAD_TIME")
                ranges << fields.value("extra").toMap().value("range").toLongLong();
        }
        return ranges;
    };
    ASSERT_TRUE(TestSupport::waitFor([&] { return loadTimes().size() == 1; }));
    EXPECT_EQ(loadTimes(), QList<qint64>{1500});
    EXPECT_DOUBLE_EQ(window->loadingDuration(), 1.5);

    // The second range is 1500 + 2000 = 3500 ms. Timing from the reload itself would have given
    // 2000 or less.
    wallNow += 2000;
    window->reload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return loadTimes().size() == 2; }, 30000));
    EXPECT_EQ(loadTimes(), (QList<qint64>{1500, 3500}));
    int refreshes = 0;
    for (const auto& entry : env.qos.subEvents())
        refreshes += entry.first == "USER_ACTIVE_REFRESH";
    EXPECT_EQ(refreshes, 1);
    // The loading view may be gone or just hidden; both count as finished, and the null check
    // comes before the call.
    EXPECT_FALSE(window->loadingTool()->loadingView() && window->loadingTool()->loadingView()->isVisible());
}

TEST_F(NativeWindowBrowser, TheLocalServersAddressReachesThePageFromTheNextLoad) {
    login(true);
    std::optional<quint16> port;
    // The window is built by hand to give it a port provider of its own. The provider reads the
    // local variable anew at each call, so the test can start the server later by assigning a
    // port.
    window = std::make_unique<ZQNativeMathViewController>(
        coursewareUrl("classroom_id=77&token=room-token"), services(), profile,
        ZQNativeMathViewTimes{timers, animations, [this] { return classNow; }, [this] { return wallNow; }},
        [&port] { return port; });
    window->setZqContentSize(QSize(1280, 800));
    window->show();
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
    // The flag is cleared on the old page first. Otherwise the wait would see the value of the
    // page being replaced and return before the reload had happened. A missing entry is turned
    // into null, so it compares as a JSON value.
    auto reloadAndRead = [&] {
        run("window.results.ready = false");
        window->reload();
        EXPECT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
        return evaluate("sessionStorage.locHost || null");
    };

    // No server runs: nothing to tell.
    window->addHttpServerScript(true);
    EXPECT_FALSE(window->userLocalHttpServer());
    port = 8443;
    window->addHttpServerScript(true);
    EXPECT_TRUE(window->userLocalHttpServer());
    // The script runs when a page is loaded, so the page already open still knows no address.
    EXPECT_EQ(evaluate("sessionStorage.locHost || null"), QJsonValue::Null);
    EXPECT_EQ(reloadAndRead(), ZQSettings::shared().value(ZQSettings::LocalFrontEndHost) + ":8443");
    // Adding the script a second time must leave the number of scripts as it is.
    const qsizetype scripts = page()->scripts().toList().size();
    window->addHttpServerScript(true);
    EXPECT_EQ(page()->scripts().toList().size(), scripts);
    window->addHttpServerScript(false);
    // sessionStorage outlives a reload in the same view. Taking the script away alone would leave
    // the old address in place, so null shows that the entry was cleared too.
    EXPECT_EQ(reloadAndRead(), QJsonValue::Null);
}

TEST_F(NativeWindowBrowser, ARefreshDuringALoadShowsNoError) {
    // The route below replaces the server's own answer for this page, so the real file is read
    // here and served from memory.
    QFile file(QStringLiteral(TANDEO_PLATFORM_PAGES_DIR "/courseware.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    // The second request of the page stalls; the others are answered.
    int requests = 0;
    platform.route("GET", "/pages/courseware.html", [&](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = ++requests == 2;
        response.contentType = "text/html; charset=utf-8";
        response.body = body;
        return response;
    });
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    // The spy is attached after the first load and so counts the two reloads only.
    QSignalSpy ends(page(), &QWebEnginePage::loadFinished);

    window->reload();
    // The stalled request has to reach the server before the next reload. Otherwise that reload
    // could take its place and be the one that hangs.
    ASSERT_TRUE(TestSupport::waitFor([&] { return requests == 2; }, 30000));
    run("window.results.ready = false");
    window->reload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
    ASSERT_TRUE(TestSupport::waitFor([&] { return ends.size() == 2; }));
    // The stalled load was stopped, not failed: no error overlay was ever made.
    EXPECT_FALSE(ends.first().first().toBool());
    // Stopping a load also ends it with false, as a failure would. The window must tell the two
    // apart, and the overlay that was never created shows that it does.
    EXPECT_TRUE(ends.last().first().toBool());
    EXPECT_EQ(window->loadingTool()->errorView(), nullptr);
    EXPECT_FALSE(window->loadingTool()->loadingView()->isVisible());
}

TEST_F(NativeWindowBrowser, ARefusedLoadShowsTheErrorOverlay) {
    // A port nobody listens on.
    QTcpServer closed;
    // Listening without a port number lets the system choose a free one. The number is read before
    // closing, since a closed server no longer has it.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    login(true);
    make(QStringLiteral("http://127.0.0.1:%1/pages/courseware.html?classroom_id=77").arg(port),
         QSize(1280, 800), false);
    // The page can never report that it is ready, so the test does not wait for that but for the
    // overlay. The view is created when first needed and is null until then.
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return window->loadingTool()->errorView() && window->loadingTool()->errorView()->isVisible(); },
        30000));
    const ZQMPPTLoading* loading = window->loadingTool()->loadingView();
    EXPECT_FALSE(loading && loading->isVisible());
}

} // namespace
