/*
 * Tests the newer help panel, which covers the classroom and hangs its content under an anchor
 * rectangle. open() builds the panel and hands it a fake helper, which answers the request for
 * problems at once and supplies the participants. Tests then press rows, the participant header
 * and the submit button. A submitted ticket waits on a timer before it reaches the helper, which
 * dismisses the panel and stores the ticket. Time moves only through the manual timer source, and
 * a dismissed panel is really deleted only once isGone() has delivered the pending deletions.
 */
#include "panels/help/ZQNHelpView.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "panels/ZQPanelText.h"
#include "panels/help/ZQNHelpChooseControl.h"
#include "panels/help/ZQNTextView.h"
#include "panels/help/ZQNTitleControlItem.h"
#include "panels/settings/ZQNContainerView.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "ui/ZQStringHelpers.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Does not fit in 32 bits, so a shortened id would fail the ticket comparisons.
constexpr quint64 HelpViewOwnId = 5000000000ULL;

// Carries a separate text for each language, so a test can tell which one a row picked.
ZQMHelpProsModel helpViewProblem(const char* id, const char* cn, const char* en) {
    ZQMHelpProsModel model;
    model.problemId = QLatin1String(id);
    model.cnContent = QString::fromUtf8(cn);
    model.enContent = QLatin1String(en);
    return model;
}

ZQRoomUser helpViewParticipant(quint64 id, const char* name, quint64 role) {
    ZQRoomUser user;
    user.userid = id;
    user.username = QLatin1String(name);
    user.role = role;
    return user;
}

// The classroom window's side: problems at once, the room's participants, and
// tickets it keeps (dismissing the panel first, as the window does).
class HelpViewFakeHelper : public QObject, public ZQNHelperProtocol {
public:
    // Answers within the call itself, so helper.panel has to be set before the panel gets its
    // helper. Otherwise the count goes up but no problems arrive.
    void loadProblemsRequest() override {
        ++loadRequests;
        if (panel)
            panel->loadProblem(problems);
    }
    QList<ZQRoomUser> allUsers() override { return users; }
    // Dismisses before it stores, so a completion is counted for a sent ticket too. The pointer is
    // checked because the panel may already be deleted.
    void sendOrderWith(const QJsonObject& ticket) override {
        if (panel)
            panel->dismiss();
        tickets.append(ticket);
    }
    // Empty on purpose for these tests: the room id found in a ticket must then come from the
    // classroom context.
    QString userClassroomID() override { return {}; }
    void getMessageStatus() override {}

    // Weak, so it reads null after the panel is deleted and the fake does not keep a dismissed
    // panel alive.
    QPointer<ZQNHelpView> panel;
    QList<ZQMHelpProsModel> problems{helpViewProblem("p1", "没有声音", "No sound"),
                                     helpViewProblem("p2", "看不到老师", "No video"),
                                     helpViewProblem("p3", "课件打不开", "No courseware")};
    // The logged-in id is in the list as well, with role 2, so the user can name themselves as the
    // one with the problem.
    QList<ZQRoomUser> users{helpViewParticipant(7, "Tom", 1), helpViewParticipant(HelpViewOwnId, "Amy", 2),
                            helpViewParticipant(9, "Sam", 3)};
    int loadRequests = 0;
    QList<QJsonObject> tickets;
};

class HelpPanel : public ::testing::Test {
protected:
    // Logs in as a teacher. A test that needs a student logs in again before open(), as the panel
    // is filled while it is being opened.
    void SetUp() override {
        env.login(HelpViewOwnId, ZQUserManager::Teacher);
        context.setClassroomId(QStringLiteral("room-9"));
        classroom.resize(1000, 700);
        classroom.show();
    }
    // The order matters: setHelper() makes the panel ask for its problems, and the fake delivers
    // them to helper.panel, so that is set first. Without a helper the panel is still shown, only
    // empty.
    void open(bool withHelper = true) {
        panel = new ZQNHelpView(env.user, context, &classroom, timers);
        panel->setGeometry(classroom.rect());
        panel->show();
        if (withHelper) {
            helper.panel = panel;
            panel->setHelper(&helper);
        }
        // Counts calls rather than setting a flag, since a panel can be dismissed twice, by a
        // press and again by the helper.
        panel->showAtRect(QRectF(600, 10, 40, 30), [this] { ++completions; });
    }
    // A press without a release is enough: the rows, the header and the submit button of this
    // panel act on the press.
    static void press(QWidget* widget) {
        QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // The argument is the row of the problem, counted from 0.
    void tick(int helpViewProblem) { press(panel->problemItems().at(helpViewProblem)); }
    // Expects a closed list, as pressing the header of an open one would not bring the list up.
    void choose(int user) {
        press(panel->chooseView());
        press(panel->userItems().at(user));
    }
    // Dismissing only schedules the deletion. The pending deletions are delivered here, and then
    // the weak pointer tells whether the panel is gone.
    bool isGone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel.isNull();
    }

    ZQTestEnvironment env;
    ZQClassroomContext context{std::make_unique<ZQNoAudioFileManager>()};
    // Timers stand still until a test advances them, so the wait before sending can be checked to
    // the millisecond.
    ManualTimerSource timers;
    // Declared before the classroom, so it is destroyed after the panel that refers to it.
    HelpViewFakeHelper helper;
    QWidget classroom;
    QPointer<ZQNHelpView> panel;
    int completions = 0;
};

// Checks the layout from top to bottom: problems, participant header, details, submit button, with
// the hidden participant list placed over what follows the header.
TEST_F(HelpPanel, HangsUnderTheAnchorWithItsSectionsInOrder) {
    open();
    const QRect content = panel->contentView()->geometry();
    // The content lines up with the right edge of the anchor and starts at its bottom: 600 + 40 -
    // 260 = 380 and 10 + 30 = 40.
    EXPECT_EQ(content, QRect(380, 40, 260, 420));
    EXPECT_EQ(helper.loadRequests, 1);
    const QRect problems = panel->problemScrollView()->geometry();
    const QRect header = panel->chooseView()->geometry();
    const QRect submit = panel->commitBtn()->geometry();
    const QRect users = panel->userView()->geometry();
    EXPECT_EQ(problems.left(), 0);
    EXPECT_EQ(problems.width(), 260);
    EXPECT_EQ(problems.height(), 128);
    EXPECT_GT(header.top(), problems.bottom() + 14);
    EXPECT_EQ(header.left(), 12);
    // The full width of 260 less a margin of 12 on both sides.
    EXPECT_EQ(header.width(), 236);
    EXPECT_EQ(header.height(), 32);
    EXPECT_GT(submit.top(), header.bottom() + 18 + 12 + 64);
    EXPECT_EQ(submit.size(), QSize(236, 32));
    EXPECT_LE(submit.bottom(), 420);
    // bottom() is the last row inside the header, so adding 1 puts the list directly against it.
    EXPECT_EQ(users, QRect(12, header.bottom() + 1, 236, 154));
    EXPECT_TRUE(panel->userView()->isHidden());
    // Nothing is chosen yet, so the button refuses clicks and is grey.
    EXPECT_FALSE(panel->commitBtn()->canClick());
    EXPECT_EQ(panel->commitBtn()->backgroundColor(), QColor(137, 139, 141));
    // Everything but the participant list is on screen.
    for (QWidget* part :
         {static_cast<QWidget*>(panel->contentView()), static_cast<QWidget*>(panel->chooseView()),
          static_cast<QWidget*>(panel->detailTxtView()), static_cast<QWidget*>(panel->commitBtn()),
          static_cast<QWidget*>(panel->problemItems().at(2))})
        EXPECT_TRUE(part->isVisible());
    // Only direct children are counted, which leaves out the labels inside rows and header and
    // keeps the three section titles.
    EXPECT_EQ(panel->contentView()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
    for (QLabel* title : panel->contentView()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(title->isVisible());
    // Problems that come later show too.
    panel->loadProblem({helpViewProblem("p9", "其他", "Other")});
    EXPECT_TRUE(panel->problemItems().at(0)->isVisible());
}

// Opens a new panel for teacher and student, because the language of the rows depends on the user
// logged in at that time.
TEST_F(HelpPanel, ListsProblemsInTheUsersLanguageAndParticipantsByRole) {
    for (bool teacher : {true, false}) {
        SCOPED_TRACE(teacher);
        env.login(HelpViewOwnId, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        open();
        const QList<ZQNCusControlItem*> rows = panel->problemItems();
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows.at(i)->normalTitle(),
                      teacher ? helper.problems.at(i).enContent : helper.problems.at(i).cnContent);
            // Rows are 32 high and 34 apart, so they start at 0, 34 and 68 with 2 pixels between
            // them.
            EXPECT_EQ(rows.at(i)->geometry(), QRect(0, 34 * i, 260, 32));
            EXPECT_EQ(rows.at(i)->tag(), 100 + i);
        }
        // Role 1 gives (t). Roles 2 and 3 both give (s) in this panel.
        const QStringList users = {QStringLiteral("Tom(t)"), QStringLiteral("Amy(s)"),
                                   QStringLiteral("Sam(s)")};
        ASSERT_EQ(panel->userItems().size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel->userItems().at(i)->normalTitle(), users.at(i));
            // Participant rows follow each other with no gap, at 0, 32 and 64.
            EXPECT_EQ(panel->userItems().at(i)->geometry().top(), 32 * i);
        }
        panel->dismiss();
    }
}

// Submit needs both a ticked problem and a chosen participant. Ticks are kept in the order they
// were made, and a second press on a row removes it.
TEST_F(HelpPanel, KeepsTickedProblemsInTickOrderAndEnablesSubmitWhenComplete) {
    open();
    tick(1);
    EXPECT_FALSE(panel->commitBtn()->canClick());
    choose(0);
    EXPECT_TRUE(panel->commitBtn()->canClick());
    EXPECT_EQ(panel->commitBtn()->backgroundColor(), QColor(59, 130, 255));
    tick(0);
    tick(2);
    tick(2);
    // Row 1 was ticked first, then row 0; row 2 was ticked and unticked. That leaves p2 before p1.
    EXPECT_EQ(panel->flagProblems(), QStringList({QStringLiteral("p2"), QStringLiteral("p1")}));
    EXPECT_TRUE(panel->problemItems().at(0)->isSelected());
    EXPECT_FALSE(panel->problemItems().at(2)->isSelected());
    tick(1);
    tick(0);
    EXPECT_TRUE(panel->flagProblems().isEmpty());
    // The participant is still chosen, so the missing problem alone disables the button.
    EXPECT_FALSE(panel->commitBtn()->canClick());
    // A press on the disabled button sends nothing.
    press(panel->commitBtn());
    // Far longer than the wait before sending, so a ticket queued by mistake would have arrived by
    // now.
    timers.advance(1000);
    EXPECT_TRUE(helper.tickets.isEmpty());
}

// The header toggles the list, shows the chosen name and keeps a single row selected, however
// often the choice changes.
TEST_F(HelpPanel, TheHeaderOpensTheListAndAChoiceClosesIt) {
    open();
    // The header asks for a person, under the title asking who has the problem.
    EXPECT_EQ(panel->chooseView()->titleLabel()->text(), QStringLiteral("Choose a participant"));
    press(panel->chooseView());
    EXPECT_TRUE(panel->chooseView()->selected());
    EXPECT_FALSE(panel->userView()->isHidden());
    EXPECT_EQ(panel->chooseView()->arrowName(), QStringLiteral("help_up_icon"));
    press(panel->userItems().at(1));
    EXPECT_FALSE(panel->chooseView()->selected());
    EXPECT_TRUE(panel->userView()->isHidden());
    EXPECT_EQ(panel->chooseView()->titleLabel()->text(), QStringLiteral("Amy"));
    // Checks the user behind the name too, since the header text alone would not show a mix-up of
    // rows.
    EXPECT_EQ(panel->flagSelUser()->userid, HelpViewOwnId);
    EXPECT_TRUE(panel->userItems().at(1)->isSelected());

    choose(2);
    EXPECT_FALSE(panel->userItems().at(1)->isSelected());
    EXPECT_TRUE(panel->userItems().at(2)->isSelected());
    // The chosen one again only closes the list.
    choose(2);
    EXPECT_TRUE(panel->userView()->isHidden());
    EXPECT_TRUE(panel->userItems().at(2)->isSelected());
    EXPECT_EQ(panel->flagSelUser()->userid, 9u);
    // The open header now shows the name in black.
    press(panel->chooseView());
    EXPECT_EQ(PanelText::color(panel->chooseView()->titleLabel()), QColor(Qt::black));
}

// Input that would pass 400 characters is refused whole, and the text already there stays as it
// was.
TEST_F(HelpPanel, RefusesDetailsBeyond400CharactersWhole) {
    open();
    ZQNTextView* details = panel->detailTxtView();
    details->setPlainText(QString(399, QLatin1Char('a')));
    details->moveCursor(QTextCursor::End);
    // 399 + 2 = 401, so even the first letter stays out. A single letter then fits and makes 400.
    details->insertPlainText(QStringLiteral("bc"));
    EXPECT_EQ(details->toPlainText(), QString(399, QLatin1Char('a')));
    details->insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(details->toPlainText().size(), 400);
    details->setFocus();
    QTest::keyClick(details, Qt::Key_Z);
    EXPECT_EQ(details->toPlainText().size(), 400);
    // Rules out that the key replaced a character, which the unchanged length would not reveal.
    EXPECT_FALSE(details->toPlainText().contains(QLatin1Char('z')));
    details->clear();
    // Also refused when the field is empty: the text is not shortened to the first 400 characters.
    details->insertPlainText(QString(401, QLatin1Char('x')));
    EXPECT_TRUE(details->toPlainText().isEmpty());
}

// A press on submit starts a wait of 300 ms, and another press within it starts the wait again, so
// quick repeats end in one ticket.
TEST_F(HelpPanel, ClicksWithinAThirdOfASecondMakeOneTicket) {
    open();
    tick(2);
    tick(0);
    choose(1);
    press(panel->commitBtn());
    timers.advance(200);
    press(panel->commitBtn());
    timers.advance(200);
    press(panel->commitBtn());
    // The presses fall at 0, 200 and 400 ms. Now it is 699, one short of 300 after the last press,
    // and the next millisecond sends the ticket.
    timers.advance(299);
    EXPECT_TRUE(helper.tickets.isEmpty());
    timers.advance(1);
    ASSERT_EQ(helper.tickets.size(), 1);
    // Time enough for leftovers of the earlier presses to fire, if there were any.
    timers.advance(1000);
    EXPECT_EQ(helper.tickets.size(), 1);

    const QJsonObject ticket = helper.tickets.at(0);
    // The whole object is compared, so an extra key fails as well as a missing one. Problems stand
    // in tick order, p3 before p1, and the chosen participant is the sender, which is why two ids
    // are equal.
    const QJsonObject expected{
        {QStringLiteral("accountType"), QStringLiteral("1")},
        {QStringLiteral("classroomId"), QStringLiteral("room-9")},
        {QStringLiteral("comments"), QString()},
        {QStringLiteral("objectId"), QStringLiteral("room-9")},
        {QStringLiteral("requesterId"), QStringLiteral("5000000000")},
        {QStringLiteral("problemIds"), QJsonArray{QStringLiteral("p3"), QStringLiteral("p1")}},
        {QStringLiteral("questionAccountId"), QStringLiteral("5000000000")},
        {QStringLiteral("equipmentName"), QStringLiteral("Mac")},
        {QStringLiteral("type"), 0},
        {QStringLiteral("courseType"), 0},
        {QStringLiteral("role"), 2},
    };
    EXPECT_EQ(ticket, expected);
    // Pins the kinds of the values: type and role are JSON numbers, and an empty remark is an
    // empty string rather than null.
    EXPECT_TRUE(ticket.value(QStringLiteral("type")).isDouble());
    EXPECT_TRUE(ticket.value(QStringLiteral("role")).isDouble());
    EXPECT_TRUE(ticket.value(QStringLiteral("comments")).isString());
    // The helper dismissed the panel.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(isGone());
}

TEST_F(HelpPanel, AStudentsTicketCarriesTheDetailsAndAccountType2) {
    // Replaces the fixture's teacher login, and has to happen before the panel opens.
    env.login(42, ZQUserManager::Student);
    open();
    tick(0);
    choose(0);
    // Text that looks like markup must arrive letter for letter, tags included.
    panel->detailTxtView()->setPlainText(QStringLiteral("<b>麦克风</b> broken"));
    press(panel->commitBtn());
    timers.advance(300);
    ASSERT_EQ(helper.tickets.size(), 1);
    EXPECT_EQ(helper.tickets.at(0).value(QStringLiteral("accountType")), QStringLiteral("2"));
    EXPECT_EQ(helper.tickets.at(0).value(QStringLiteral("requesterId")), QStringLiteral("42"));
    EXPECT_EQ(helper.tickets.at(0).value(QStringLiteral("comments")), QStringLiteral("<b>麦克风</b> broken"));
    // Role 1 is that of Tom, the chosen participant. The sender's own kind is in accountType.
    EXPECT_EQ(helper.tickets.at(0).value(QStringLiteral("role")).toInteger(), 1);
}

// The window opens a panel only while it holds none (weakly): a panel
// dismissed with its ticket still waiting must not keep the next help click
// from opening a fresh one.
TEST_F(HelpPanel, ATicketOnItsWayGoesOutWhenThePanelIsDismissedAndANewOneOpensAtOnce) {
    open();
    tick(0);
    choose(0);
    press(panel->commitBtn());
    // The content spans x from 380 and ends at y 459, so this point hits the panel's bare area. No
    // time has passed since the submit press, so the ticket goes out because of the dismissal, not
    // the timer.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, 600));
    // Dismissed by the click, then once more by the helper as it takes the ticket.
    ASSERT_EQ(helper.tickets.size(), 1);
    EXPECT_EQ(helper.tickets.at(0).value(QStringLiteral("problemIds")).toArray().size(), 1);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(isGone());

    open();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->flagProblems().isEmpty());
    // Passes the moment the first panel's wait would have ended. A ticket already sent by the
    // dismissal must not go out a second time, nor close the new panel.
    timers.advance(300);
    EXPECT_EQ(helper.tickets.size(), 1);
    EXPECT_FALSE(isGone());
}

TEST_F(HelpPanel, OnlyAPressOutsideThePanelDismissesIt) {
    open();
    const QRect content = panel->contentView()->geometry();
    // Between the sections of the panel.
    QTest::mousePress(panel->contentView(), Qt::LeftButton, {}, QPoint(250, 8));
    EXPECT_EQ(completions, 0);
    // One pixel left of and one below the content's corner, (379, 460), the nearest diagonal point
    // that is outside.
    QTest::mousePress(panel, Qt::LeftButton, {}, content.bottomLeft() + QPoint(-1, 1));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(isGone());
}

// Problems and participants both come through the helper. Without one there is nothing to tick or
// choose, so submit stays disabled, and pressing the header is still accepted.
TEST_F(HelpPanel, WithoutAHelperTheFormCanNeverBeSent) {
    open(false);
    EXPECT_EQ(helper.loadRequests, 0);
    EXPECT_TRUE(panel->problemItems().isEmpty());
    EXPECT_TRUE(panel->userItems().isEmpty());
    press(panel->chooseView());
    EXPECT_FALSE(panel->commitBtn()->canClick());
}

TEST_F(HelpPanel, ScrollingClearsTheHoverOfUnselectedRows) {
    // Thirteen rows at 34 apart need about 440 pixels in a view 128 high. With only three rows
    // there would be nothing to scroll.
    for (int i = 0; i < 10; ++i)
        helper.problems.append(helpViewProblem("px", "更多", "More"));
    open();
    ZQNCusControlItem* hovered = panel->problemItems().at(0);
    ZQNCusControlItem* ticked = panel->problemItems().at(1);
    tick(1);
    // Sets a hover colour by hand, standing for a pointer resting on the row. Scrolling moves rows
    // from under the pointer, so the colour would otherwise stay on the wrong one.
    hovered->setBackgroundColor(QColor(255, 255, 255, 51));
    panel->problemScrollView()->verticalScrollBar()->setValue(20);
    EXPECT_EQ(hovered->backgroundColor(), hovered->norColor());
    // Only the hover look is reset; a ticked row keeps its tick.
    EXPECT_TRUE(ticked->isSelected());
}

// Saves the filled panel for both roles, once with the list closed and once open.
TEST_F(HelpPanel, SavesPictures) {
    for (bool teacher : {true, false}) {
        env.login(HelpViewOwnId, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        open();
        tick(0);
        choose(1);
        panel->detailTxtView()->setPlainText(teacher ? QStringLiteral("The student's microphone is silent.")
                                                     : QStringLiteral("老师听不到我的声音"));
        const QString role = teacher ? QStringLiteral("teacher") : QStringLiteral("student");
        EXPECT_TRUE(
            QFile::exists(TestSupport::saveGrab(panel->contentView(), QStringLiteral("help-panel-") + role)));
        // choose() left the list closed, so this press opens it for the second picture.
        press(panel->chooseView());
        EXPECT_TRUE(QFile::exists(
            TestSupport::saveGrab(panel->contentView(), QStringLiteral("help-panel-open-list-") + role)));
        panel->dismiss();
    }
}

} // namespace
