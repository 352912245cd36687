/*
 * Tests the older help form, where a user ticks problems, picks a participant, adds a remark and
 * submits a ticket. The fixture nests the form in a host inside a classroom window and gives it a
 * fake helper, which supplies the participants and collects the tickets. Problems come in through
 * loadProblem(), choices through clicks, and the result is read from the collected JSON or from
 * the form's own parts. The fake does not dismiss the form, so one form can send several tickets.
 * Fades move only when a test plays the animation driver.
 */
#include "panels/help/ZQMHelpView.h"
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "PanelTestKit.h"
#include "ZQTestEnvironment.h"
#include "panels/help/ZQMCusTitleView.h"
#include "panels/help/ZQMFeedView.h"
#include "panels/help/ZQMQuestionView.h"
#include "panels/help/ZQMTxtViewPlacer.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Larger than 32 bits can hold. An id cut to 32 bits on its way into the ticket would read
// 705032704 and fail the comparison.
constexpr quint64 OwnId = 5000000000ULL;

// The English text is the same for each problem, since these tests tell problems apart by id and
// row.
ZQMHelpProsModel problem(const char* id, const char* cn) {
    ZQMHelpProsModel model;
    model.problemId = QLatin1String(id);
    model.cnContent = QString::fromUtf8(cn);
    model.enContent = QLatin1String("en");
    return model;
}

ZQRoomUser participant(quint64 id, const char* name, quint64 role) {
    ZQRoomUser user;
    user.userid = id;
    user.username = QLatin1String(name);
    user.role = role;
    return user;
}

// Stands in for the classroom window. Its loadProblemsRequest() does nothing, so a form has no
// problems until the test loads some, and sendOrderWith() only stores the ticket, leaving the form
// open.
class FakeHelper : public QObject, public ZQNHelperProtocol {
public:
    void loadProblemsRequest() override {}
    QList<ZQRoomUser> allUsers() override { return users; }
    void sendOrderWith(const QJsonObject& ticket) override { tickets.append(ticket); }
    QString userClassroomID() override { return QStringLiteral("room-9"); }
    void getMessageStatus() override {}

    // One participant for each role number from 1 to 3, so that both the name suffix and the role
    // in the ticket can be told apart by row.
    QList<ZQRoomUser> users{participant(7, "Tom", 1), participant(8, "Amy", 2), participant(9, "Sam", 3)};
    QList<QJsonObject> tickets;
};

// The form in a host overlay inside a classroom view.
class OlderHelpForm : public ::testing::Test {
protected:
    // The login comes before the form is built, since the form is given the user, and the helper
    // is set before the window appears. Host and form are children of the classroom, so they are
    // deleted with it.
    void SetUp() override {
        env.login(OwnId, ZQUserManager::Student);
        classroom.resize(1000, 800);
        host = new QWidget(&classroom);
        host->setGeometry(classroom.rect());
        form = new ZQMHelpView(env.user, host);
        form->setHelper(&helper);
        classroom.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&classroom));
    }
    // Sends the events straight to the given widget, whatever may lie over it. A test that cares
    // about stacking has to click through the window instead.
    static void click(QWidget* view) { QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Row 0 is p1, row 1 is p2 and row 2 is p3; the tests address problems by these rows.
    void load() {
        form->loadProblem(
            {problem("p1", "没有声音"), problem("p2", "看不到老师"), problem("p3", "课件打不开")});
    }
    // Expects the list to be closed. With an open list the first click would close it again.
    // Picking a row closes the list, so calls can follow one another.
    void chooseUser(int row) {
        click(form->feedView()->selView());
        click(form->feedView()->rows().at(row));
    }

    ZQTestEnvironment env;
    ManualAnimationDriver animations;
    // Declared before the classroom and so destroyed after it: the form never outlives the helper
    // it points to.
    FakeHelper helper;
    QWidget classroom;
    // Both pointers turn null when their widget is deleted, which is how the dismiss test sees
    // that host and form are gone.
    QPointer<QWidget> host;
    QPointer<ZQMHelpView> form;
};

// Submitting needs a user and at least one question, and the button is brought up to date after a
// choice is taken back as well as after one is made.
TEST_F(OlderHelpForm, SubmitWaitsForAUserAndAQuestion) {
    load();
    ZQMCusTitleView* submit = form->commitBtn();
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->geometry(), QRect(20, 548, 260, 38));

    click(form->quesView()->rows().at(1));
    EXPECT_FALSE(submit->isEnabled());
    click(submit);
    // Calls the send path directly, so the check is shown to sit in the form too and not only in
    // the disabled button.
    form->sendHelp();
    EXPECT_TRUE(helper.tickets.isEmpty());

    chooseUser(0);
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_EQ(submit->normalBackColor(), QColor(99, 129, 250));

    // Taking the only question back disables it again.
    click(form->quesView()->rows().at(1));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->normalBackColor(), QColor(68, 68, 104));
    click(submit);
    EXPECT_TRUE(helper.tickets.isEmpty());
}

// Sends three tickets from one form, changing only the chosen user, so the ticked problems and the
// remark must survive a send.
TEST_F(OlderHelpForm, TicketCarriesTextsAndTheChosenUser) {
    struct Case {
        int row;
        quint64 id;
        const char* role;
    };
    const Case cases[] = {{0, 7, "1"}, {1, 8, "2"}, {2, 9, "3"}};
    load();
    // Ticked in the order row 2, row 0. The ticket must list p3 before p1, the order of ticking
    // and not of the rows.
    click(form->quesView()->rows().at(2));
    click(form->quesView()->rows().at(0));
    form->remarkView()->insertPlainText(QStringLiteral("卡顿"));
    for (const Case& c : cases) {
        chooseUser(c.row);
        // Leaves just this row's ticket in the list, so first() below cannot be one from an
        // earlier user.
        helper.tickets.clear();
        click(form->commitBtn());
        ASSERT_EQ(helper.tickets.size(), 1) << c.row;
        const QJsonObject ticket = helper.tickets.first();
        // This form sends type, courseType and role as strings, so the number 0 would not match
        // here.
        EXPECT_EQ(ticket.value(QLatin1String("type")), QJsonValue(QStringLiteral("0")));
        EXPECT_EQ(ticket.value(QLatin1String("courseType")), QJsonValue(QStringLiteral("0")));
        EXPECT_EQ(ticket.value(QLatin1String("role")), QJsonValue(QLatin1String(c.role)));
        EXPECT_EQ(ticket.value(QLatin1String("questionAccountId")), QJsonValue(QString::number(c.id)));
        // The account type belongs to the sender, a student in this fixture, and stays "2" while
        // the role above follows the chosen user.
        EXPECT_EQ(ticket.value(QLatin1String("accountType")), QJsonValue(QStringLiteral("2")));
        EXPECT_EQ(ticket.value(QLatin1String("classroomId")), QJsonValue(QStringLiteral("room-9")));
        EXPECT_EQ(ticket.value(QLatin1String("objectId")), QJsonValue(QStringLiteral("room-9")));
        // Ids go out as decimal strings, which keeps the digits of a large one exact.
        EXPECT_EQ(ticket.value(QLatin1String("requesterId")), QJsonValue(QString::number(OwnId)));
        EXPECT_EQ(ticket.value(QLatin1String("comments")), QJsonValue(QStringLiteral("卡顿")));
        EXPECT_EQ(ticket.value(QLatin1String("equipmentName")), QJsonValue(QStringLiteral("Mac")));
        EXPECT_EQ(ticket.value(QLatin1String("problemIds")).toArray(),
                  QJsonArray({QStringLiteral("p3"), QStringLiteral("p1")}));
    }
}

// The list can be opened and closed without a choice, and a choice closes it. Role 1 adds (t) to a
// name, role 2 adds (s), and role 3 leaves it bare.
TEST_F(OlderHelpForm, FeedListOpensClosesAndNamesUsersByRole) {
    ZQMFeedView* feed = form->feedView();
    EXPECT_EQ(feed->geometry(), QRect(0, 256, 300, 97));
    EXPECT_FALSE(feed->rowsView()->isVisible());
    QStringList titles;
    for (ZQMCusTitleView* row : feed->rows())
        titles.append(row->titleString());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Tom(t)"), QStringLiteral("Amy(s)"), QStringLiteral("Sam")}));

    click(feed->selView());
    // Opening grows the view downwards from 97 to 270 while its top stays at 256.
    EXPECT_EQ(feed->geometry(), QRect(0, 256, 300, 270));
    EXPECT_TRUE(feed->rowsView()->isVisible());
    EXPECT_EQ(feed->arrowName(), QStringLiteral("arrow_close"));
    form->showAtPoint(QPointF(500, 60));
    // Runs the fade to its end, since a picture taken earlier would show the form almost
    // transparent.
    animations.play(250);
    TestSupport::saveGrab(form, QStringLiteral("older-help-form-open"));

    click(feed->selView());
    EXPECT_EQ(feed->geometry(), QRect(0, 256, 300, 97));
    EXPECT_FALSE(feed->rowsView()->isVisible());
    EXPECT_EQ(feed->arrowName(), QStringLiteral("arrow_open"));
    // Opening and closing the list must not pick a user as a side effect.
    EXPECT_FALSE(feed->selUser().has_value());

    chooseUser(2);
    EXPECT_EQ(feed->geometry(), QRect(0, 256, 300, 97));
    EXPECT_FALSE(feed->isOpen());
    EXPECT_TRUE(feed->selView()->selected());
    EXPECT_EQ(feed->selView()->titleString(), QStringLiteral("Sam"));
    ASSERT_TRUE(feed->selUser().has_value());
    EXPECT_EQ(feed->selUser()->userid, 9u);
}

// The counter shows the accepted length. Typing and pasting both stop at 400, and input that does
// not fit is refused as a whole, not cut to size.
TEST_F(OlderHelpForm, RemarkCountsUpToFourHundred) {
    EXPECT_EQ(form->limitLabel()->text(), QStringLiteral("0/400"));
    form->remarkView()->setFocus();
    QTest::keyClicks(form->remarkView(), QStringLiteral("abc"));
    EXPECT_EQ(form->limitLabel()->text(), QStringLiteral("3/400"));

    // A paste that would pass the limit is refused whole.
    QGuiApplication::clipboard()->setText(QString(398, QLatin1Char('x')));
    // 3 + 398 = 401, one too many, so none of the pasted text goes in.
    form->remarkView()->paste();
    EXPECT_EQ(form->remarkView()->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(form->limitLabel()->text(), QStringLiteral("3/400"));

    // 3 + 397 = 400 lands exactly on the limit, which is still allowed.
    QGuiApplication::clipboard()->setText(QString(397, QLatin1Char('x')));
    form->remarkView()->paste();
    EXPECT_EQ(form->limitLabel()->text(), QStringLiteral("400/400"));
    QTest::keyClicks(form->remarkView(), QStringLiteral("y"));
    EXPECT_EQ(form->remarkView()->toPlainText().size(), 400);
    EXPECT_EQ(form->limitLabel()->text(), QStringLiteral("400/400"));
}

TEST_F(OlderHelpForm, ShowsUnderThePointAndDismissTakesTheHost) {
    form->showAtPoint(QPointF(600, 50));
    // The point marks the middle of the form's top edge: 600 less half of the width of 300 gives
    // 450.
    EXPECT_EQ(form->pos(), QPoint(450, 50));
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(form->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // Nothing has been played yet, so this is the starting value of the fade.
    EXPECT_NEAR(fade->opacity(), 0.1, 1e-9);
    animations.play(250);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);

    // Empty lists build an empty form.
    form->loadProblem({});
    EXPECT_TRUE(form->quesView()->rows().isEmpty());
    // With no rows, the scrolled content keeps a height of 15.
    EXPECT_EQ(form->quesView()->scrollView()->widget()->height(), 15);
    TestSupport::saveGrab(form, QStringLiteral("older-help-form"));

    form->dismiss();
    // Widgets handed to deleteLater() go only when the deferred delete events are handled. No
    // event loop runs here, so the test delivers them itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(form.isNull());
}

// Clicks go to what lies on top at their point of the window, as a person's
// do: the open list must leave its selector clickable, so that its arrow
// closes it, with users in the list or none. The right button does nothing.
TEST_F(OlderHelpForm, TheSelectorClosesItsOpenListAlsoWhenTheListIsEmpty) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no users" : "three users");
        if (empty)
            helper.users.clear();
        // Rebuilds the form after the user list was changed, so the second pass starts with an
        // empty list. Deleting the old form first keeps it from lying over the new one.
        delete form;
        form = new ZQMHelpView(env.user, host);
        form->setHelper(&helper);
        form->show();
        ZQMFeedView* feed = form->feedView();
        // The arrow's centre in window coordinates, as the clicks below go to the window and are
        // passed on to whichever widget is on top there.
        const QPoint arrow = feed->arrView()->mapTo(&classroom, feed->arrView()->rect().center());
        QTest::mouseClick(classroom.windowHandle(), Qt::RightButton, {}, arrow);
        EXPECT_FALSE(feed->isOpen());
        QTest::mouseClick(classroom.windowHandle(), Qt::LeftButton, {}, arrow);
        ASSERT_TRUE(feed->isOpen());
        EXPECT_EQ(feed->arrowName(), QStringLiteral("arrow_close"));
        EXPECT_TRUE(feed->rowsView()->isVisible());
        QTest::mouseClick(classroom.windowHandle(), Qt::LeftButton, {}, arrow);
        EXPECT_FALSE(feed->isOpen());
        EXPECT_FALSE(feed->rowsView()->isVisible());
        EXPECT_EQ(feed->arrowName(), QStringLiteral("arrow_open"));
        EXPECT_FALSE(feed->selUser().has_value());
    }
}

// A form can also live without a parent. It takes empty lists, keeps its submit button disabled
// and accepts dismiss() with no host to remove.
TEST(OlderHelpFormAlone, NoUsersAndNoProblems) {
    ZQTestEnvironment env;
    env.login(OwnId, ZQUserManager::Teacher);
    FakeHelper helper;
    helper.users.clear();
    ZQMHelpView form(env.user);
    form.setHelper(&helper);
    form.loadProblem({});
    EXPECT_TRUE(form.feedView()->rows().isEmpty());
    EXPECT_FALSE(form.commitBtn()->isEnabled());
    // Without a host there is nothing to take away.
    form.dismiss();
}

} // namespace
