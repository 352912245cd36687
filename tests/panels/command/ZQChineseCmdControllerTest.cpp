/*
 * Exercises a panel that sends one of nine ready-made commands to all students or to a chosen one.
 * A click on a recipient only moves the selection; a click on a command reports its number, its
 * text and the selected student's id to the delegate, and closes the panel. Layout tests build a
 * controller directly, while tests of clicking, hovering and closing present it over a host
 * widget. As closing leaves the object alive until pending deletions are delivered, a test may
 * still read the panel until it calls isClosed().
 */
#include "panels/command/ZQChineseCmdController.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "panels/command/ZQChineseCmdItem.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor ItemColor(69, 79, 90);
const QColor ActiveColor(59, 130, 255);

// Copies each reported command, so the calls outlive the panel. An empty list proves that nothing
// was sent.
class RecordingCmdDelegate : public QObject, public ZQChineseCmdDelegate {
public:
    struct Call {
        qint64 cmdId;
        QString content;
        qint64 studentId;
    };
    void afterSelectCmdWithCmdId(qint64 cmdId, const QString& cmdContent, qint64 studentId) override {
        calls.append({cmdId, cmdContent, studentId});
    }
    QList<Call> calls;
};

ZQRoomUser student(quint64 id, const QString& name) {
    ZQRoomUser user;
    user.userid = id;
    user.username = name;
    user.role = 2;
    return user;
}

QList<ZQRoomUser> threeStudents() {
    // One id beyond 32 bits, as the platform hands out.
    return {student(11, QStringLiteral("Amy")), student(5000000000ULL, QStringLiteral("Bob")),
            student(13, QStringLiteral("Cat"))};
}

// A host window presenting the panel, as the classroom window does.
class CommandPanel : public ::testing::Test {
protected:
    // Makes a new panel each time, so a test can present, close and present again on the same
    // host. The QPointer follows the latest one and turns null when it is destroyed.
    void present(const QList<ZQRoomUser>& students) {
        host.resize(1200, 700);
        host.show();
        panel = new ZQChineseCmdController(students, role);
        panel->setPreVC(&host);
        panel->setCmdDelegate(&delegate);
        Presentation::presentAsModalWindow(&host, panel);
    }
    bool isClosed() {
        // Delivers the deletions that a close has posted. Until then the QPointer stays set, even
        // if the panel is no longer presented.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Presentation::presentedControllers(&host).isEmpty() && panel.isNull();
    }
    // Press and release both fall in the middle of the widget. The release is needed, because a
    // button acts only when it is let go inside.
    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    PanelTestKit::Role role{true};
    RecordingCmdDelegate delegate;
    QWidget host;
    QPointer<ZQChineseCmdController> panel;
};

TEST_F(CommandPanel, IsAViewOfTheHostsWindowDrawnOverTheHost) {
    present({});
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), &host);
    // The command columns end at 430 and begin again at 480, so the middle of a panel 910 wide
    // falls on its background and not on a button.
    const QPoint middle = panel->contentView()->geometry().center();
    EXPECT_EQ(host.grab().toImage().pixelColor(middle), QColor(59, 66, 72));
}

TEST_F(CommandPanel, SharesTheRecipientRowEquallyWithAllFirstAndSelected) {
    const struct {
        int students;
        QList<int> lefts;
        // The row of 910 is divided by the students plus one and cut to whole pixels: 910 / 4 =
        // 227.5 gives 227, and 910 / 101 gives 9. The remainder, 2 pixels for three students, is
        // left over at the end.
        int width;
    } cases[] = {
        {0, {0}, 910},
        {3, {0, 227, 454, 681}, 227},
        {100, {0, 9, 18}, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.students);
        QList<ZQRoomUser> students;
        for (int i = 0; i < c.students; ++i)
            students.append(student(100 + i, QStringLiteral("S%1").arg(i)));
        ZQChineseCmdController controller(students, role);
        const QList<ZQChineseCmdItem*> items = controller.userItems();
        ASSERT_EQ(items.size(), c.students + 1);
        // Goes by the expected positions, not the items, so for 100 students the first three
        // buttons stand for the rest.
        for (int i = 0; i < c.lefts.size(); ++i)
            EXPECT_EQ(items.at(i)->geometry(), QRect(c.lefts.at(i), 32, c.width, 32));
        EXPECT_EQ(items.at(0)->title(), QStringLiteral("All"));
        // The controller's own list has an entry with id 0 in front of the students passed in.
        // That is how the buttons and the ids keep the same index.
        EXPECT_EQ(controller.students().at(0).userid, 0u);
        EXPECT_EQ(controller.currentUserItem(), items.at(0));
        EXPECT_EQ(items.at(0)->backgroundColor(), ActiveColor);
        // With no students the button for all is the only one.
        if (items.size() > 1) {
            EXPECT_EQ(items.at(1)->backgroundColor(), ItemColor);
        }
    }
}

TEST_F(CommandPanel, LaysOutTheNineCommandsWithTheirTexts) {
    const struct {
        qint64 number;
        const char* key;
        // Buttons follow each other with gaps of 20. On the right they stand in the order 6, 8, 9,
        // 7, and 6 and 8 are 62 high for two lines: 124 + 62 + 20 = 206, 206 + 62 + 20 = 288, 288
        // + 36 + 20 = 344.
        QRect frame;
    } commands[] = {
        {1, "ChineseCmd_mouse", {60, 124, 370, 36}},   {2, "ChineseCmd_listen", {60, 180, 370, 36}},
        {3, "ChineseCmd_English", {60, 236, 370, 36}}, {4, "ChineseCmd_sit", {60, 292, 370, 36}},
        {5, "ChineseCmd_voice", {60, 348, 370, 36}},   {6, "ChineseCmd_camera", {480, 124, 370, 62}},
        {7, "ChineseCmd_loudly", {480, 344, 370, 36}}, {8, "ChineseCmd_wait", {480, 206, 370, 62}},
        {9, "ChineseCmd_answer", {480, 288, 370, 36}},
    };
    ZQChineseCmdController controller(threeStudents(), role);
    controller.show();
    const QList<ZQChineseCmdItem*> items = controller.cmdItems();
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(commands[i].key);
        const QString text = ZQLocalize::chatTitle(role, QLatin1String(commands[i].key));
        // A lookup that returned the bare key would make the title check below pass on both sides,
        // so that is excluded first.
        EXPECT_NE(text, QLatin1String(commands[i].key));
        EXPECT_EQ(items.at(i)->title(), text);
        // A button's tag is its command number plus 888, so the first has 889.
        EXPECT_EQ(items.at(i)->tag() - 888, commands[i].number);
        EXPECT_EQ(items.at(i)->geometry(), commands[i].frame);
        EXPECT_EQ(items.at(i)->backgroundColor(), ItemColor);
        // The title is centred in the button, on at most two lines.
        const QRect label = items.at(i)->titleLabel()->geometry();
        EXPECT_LE(label.width(), 329);
        EXPECT_LE(label.height(), 2 * items.at(i)->titleLabel()->fontMetrics().lineSpacing());
        // The middle of a whole-pixel rectangle can be off by a fraction, hence the tolerance of
        // 1.
        EXPECT_NEAR(label.center().x(), items.at(i)->rect().center().x(), 1);
        EXPECT_NEAR(label.center().y(), items.at(i)->rect().center().y(), 1);
    }
}

TEST_F(CommandPanel, ACommandGoesToTheChosenRecipientAndClosesThePanel) {
    const struct {
        // Index in the recipient row, where 0 is all students; index 2 is therefore the second
        // student, Bob. The command is its number, counted from 1, so its index in the list is one
        // less.
        int recipient;
        int command;
        qint64 studentId;
    } cases[] = {
        {0, 4, 0},
        {2, 9, 5000000000LL},
        {1, 6, 11},
    };
    for (const auto& c : cases) {
        // Packs both numbers into the trace: 29 is recipient 2 with command 9.
        SCOPED_TRACE(c.recipient * 10 + c.command);
        delegate.calls.clear();
        present(threeStudents());
        // All students are selected from the start, so recipient 0 needs no click.
        if (c.recipient)
            click(panel->userItems().at(c.recipient));
        click(panel->cmdItems().at(c.command - 1));
        ASSERT_EQ(delegate.calls.size(), 1);
        EXPECT_EQ(delegate.calls.at(0).cmdId, c.command);
        // Must come before isClosed(), which destroys the panel and its buttons.
        EXPECT_EQ(delegate.calls.at(0).content, panel->cmdItems().at(c.command - 1)->title());
        EXPECT_EQ(delegate.calls.at(0).studentId, c.studentId);
        EXPECT_TRUE(isClosed());
    }
}

TEST_F(CommandPanel, AllAndSitHandsTheSitText) {
    present(threeStudents());
    click(panel->cmdItems().at(3));
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls.at(0).cmdId, 4);
    // Compared with the looked-up text and not with the button's title, so a wrong title could not
    // hide a wrong command text.
    EXPECT_EQ(delegate.calls.at(0).content, ZQLocalize::chatTitle(role, QStringLiteral("ChineseCmd_sit")));
    EXPECT_EQ(delegate.calls.at(0).studentId, 0);
}

TEST_F(CommandPanel, AReleaseOutsideTheCommandSendsNothingAndKeepsThePanelOpen) {
    present(threeStudents());
    ZQChineseCmdItem* command = panel->cmdItems().at(0);
    QTest::mousePress(command, Qt::LeftButton, {}, command->rect().center());
    EXPECT_EQ(command->backgroundColor(), ActiveColor);
    // The release lies 20 to the right of the button but is still sent to it, as happens when a
    // press is dragged off a button.
    QTest::mouseRelease(command, Qt::LeftButton, {}, QPoint(command->width() + 20, command->height() / 2));
    EXPECT_TRUE(delegate.calls.isEmpty());
    // Also delivers pending deletions, so the button pointers used below are known to be still
    // valid.
    ASSERT_FALSE(isClosed());
    EXPECT_EQ(command->backgroundColor(), ItemColor);

    // A recipient released elsewhere is not chosen either.
    ZQChineseCmdItem* amy = panel->userItems().at(1);
    QTest::mousePress(amy, Qt::LeftButton, {}, amy->rect().center());
    QTest::mouseRelease(amy, Qt::LeftButton, {}, QPoint(amy->width() / 2, -10));
    EXPECT_EQ(panel->currentUserItem(), panel->userItems().at(0));
    EXPECT_EQ(amy->backgroundColor(), ItemColor);
}

TEST_F(CommandPanel, WithoutADelegateACommandStillCloses) {
    present(threeStudents());
    // The command has nobody to go to, but the panel closes all the same.
    panel->setCmdDelegate(static_cast<RecordingCmdDelegate*>(nullptr));
    click(panel->cmdItems().at(0));
    EXPECT_TRUE(isClosed());
}

TEST_F(CommandPanel, TheCloseButtonClosesWithoutACommand) {
    present(threeStudents());
    panel->closeButton()->click();
    EXPECT_TRUE(isClosed());
    // The recorder belongs to the test and not to the panel, so it can be read after the panel is
    // gone.
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(CommandPanel, ChoosingARecipientMovesTheSelectionAndTheSameOneKeepsIt) {
    present(threeStudents());
    ZQChineseCmdItem* all = panel->userItems().at(0);
    ZQChineseCmdItem* bob = panel->userItems().at(2);
    click(bob);
    // The second click must not switch the selection off, since a recipient has to stay selected
    // for the next command.
    click(bob);
    EXPECT_EQ(panel->currentUserItem(), bob);
    EXPECT_TRUE(bob->zq_selected());
    EXPECT_EQ(bob->backgroundColor(), ActiveColor);
    EXPECT_FALSE(all->zq_selected());
    EXPECT_EQ(all->backgroundColor(), ItemColor);
}

TEST_F(CommandPanel, HoverLightsUnselectedButtonsAndLeavesTheSelectedOne) {
    present(threeStudents());
    // Activates the host's window, as the panel is only a child in it, and the test stops if that
    // does not succeed.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    ZQChineseCmdItem* all = panel->userItems().at(0);
    ZQChineseCmdItem* cat = panel->userItems().at(3);

    PanelTestKit::enter(cat);
    EXPECT_EQ(cat->backgroundColor(), ActiveColor);
    PanelTestKit::leave(cat);
    EXPECT_EQ(cat->backgroundColor(), ItemColor);

    PanelTestKit::enter(all);
    PanelTestKit::leave(all);
    // Leaving the selected button must not reset it to the plain colour, because the selection
    // uses the same colour as hovering.
    EXPECT_EQ(all->backgroundColor(), ActiveColor);
}

TEST_F(CommandPanel, SavesAPicture) {
    ZQChineseCmdController controller(threeStudents(), role);
    const QString path =
        TestSupport::saveGrab(controller.contentView(), QStringLiteral("command-panel-teacher"));
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
