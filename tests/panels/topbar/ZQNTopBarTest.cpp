/*
 * Runs the newer top bar once as a teacher and once as a student and checks layout, hover pop-up,
 * network values, help pill and chat mark. The role decides which elements exist: the teacher has
 * a chat button, the student has loss and delay rows in the pop-up. Network updates enter through
 * one call on the bar and reach both the icon and the pop-up's labels, with zero or negative
 * arguments meaning no news for that row. Expected texts are looked up with the same role the bar
 * was given.
 */
#include "panels/topbar/ZQNTopBar.h"
#include "GrabArtefact.h"
#include "TestSupport.h"
#include "panels/topbar/ZQNetStatusImgView.h"
#include "panels/topbar/ZQNetTipsView.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor Green(27, 162, 97);
const QColor Orange(245, 160, 58);
const QColor Red(255, 65, 60);

class Role : public ZQRoleSource {
public:
    explicit Role(bool teacher)
        : teacher(teacher) {}
    bool isTeacher() const override { return teacher; }
    bool teacher;
};

// Reads the palette's WindowText role, the one a QLabel draws its plain text with.
QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// A classroom view holding a bar 1200 × 40, for a teacher or a student.
class TopBarFixture : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        window.resize(1200, 700);
        bar = new ZQNTopBar(role, &window);
        bar->setGeometry(0, 0, 1200, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Sends the enter event straight to the icon, so the real pointer's place does not matter.
    void hoverNetwork() {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(bar->imgNetwork(), &enter);
    }
    QString tip(const char* key) const { return ZQLocalize::localizeTips(role, QLatin1String(key)); }

    // Declared before the window, so the role outlives the bar, which the window deletes as its
    // child.
    Role role{GetParam()};
    QWidget window;
    ZQNTopBar* bar = nullptr;
};

TEST_P(TopBarFixture, LaysOutTheElementsFromTheRight) {
    const bool teacher = GetParam();
    bar->labClassName()->setText(QStringLiteral("Level 3 Unit 2 · 数学思维"));
    QCoreApplication::processEvents();
    const QRect title = bar->labClassName()->geometry();
    EXPECT_EQ(title.x(), 7);
    // QRect::right() is x + width - 1, hence the + 1 before the gap of 14. Inside the 68, the
    // clock takes 22 and the time the last 44, which leaves 2 between them.
    EXPECT_EQ(bar->viewContainer()->geometry(), QRect(title.right() + 1 + 14, 9, 68, 22));
    EXPECT_EQ(bar->labTime()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->labTime()->width(), 44);
    EXPECT_EQ(bar->labTime()->geometry().right() + 1, 68);
    EXPECT_EQ(bar->imgClock()->geometry(), QRect(0, 0, 22, 22));

    EXPECT_EQ(bar->btnSetting()->geometry(), QRect(1200 - 36, 4, 36, 32));
    EXPECT_EQ(bar->btnHelp()->geometry(), QRect(1200 - 72, 4, 36, 32));
    // The buttons stand in slots of 36 from the right edge. The teacher's chat button takes a
    // third slot, which moves the network icon from x = 1092 to 1056; the help pill follows, since
    // it is placed from the icon.
    int networkRight = 1200 - 72;
    if (teacher) {
        ASSERT_TRUE(bar->btnMessages());
        EXPECT_TRUE(bar->btnMessages()->isVisible());
        EXPECT_EQ(bar->btnMessages()->geometry(), QRect(1200 - 108, 4, 36, 32));
        EXPECT_EQ(bar->btnMessages()->toolTip(), QStringLiteral("messages"));
        networkRight -= 36;
    } else {
        EXPECT_FALSE(bar->btnMessages());
    }
    EXPECT_EQ(bar->imgNetwork()->geometry(), QRect(networkRight - 36, 4, 36, 32));
    EXPECT_EQ(bar->btnHelp()->toolTip(), tip("Tips_Help_Hover"));
    EXPECT_EQ(bar->btnSetting()->toolTip(), tip("Tips_Setting_Hover"));

    // The help pill stays hidden until its first status, then sits 8 left of the icon.
    EXPECT_FALSE(bar->helpContainerView()->isVisible());
    bar->refreshHelpStatus(ZQLocalize::helpTitle(role, QStringLiteral("HelpStatus_Progress")));
    EXPECT_TRUE(bar->helpContainerView()->isVisible());
    const QRect pill = bar->helpContainerView()->geometry();
    EXPECT_EQ(pill.right() + 1, networkRight - 36 - 8);
    EXPECT_EQ(pill.height(), 22);
    EXPECT_EQ(pill.width(), bar->helpStatusLabel()->width() + 24);
    // An empty status still replaces the text, with stars. The real status is set again below for
    // the saved picture.
    bar->refreshHelpStatus(QString());
    EXPECT_EQ(bar->helpStatusLabel()->text(), QStringLiteral("****"));
    bar->refreshHelpStatus(ZQLocalize::helpTitle(role, QStringLiteral("HelpStatus_Progress")));
    bar->updateRecordTime(QStringLiteral("12:34"));
    bar->changeNetworkLevel(4);
    TestSupport::saveGrab(&window,
                          teacher ? QStringLiteral("topbar_teacher") : QStringLiteral("topbar_student"));
}

TEST_P(TopBarFixture, HomeRefreshAndDegradeAreNeverShownWhateverIsWired) {
    int clicks = 0;
    bar->btnHome_addTarget(&window, [&] { ++clicks; });
    bar->btnRefresh_addTarget(&window, [&] { ++clicks; });
    bar->btnDegrade_addTarget(&window, [&] { ++clicks; });
    QCoreApplication::processEvents();
    for (ZQMButton* button : {bar->btnHome(), bar->btnRefresh(), bar->btnDegrade()}) {
        // isVisible() is also false when just a parent is hidden; isHidden() shows that the button
        // itself is.
        EXPECT_FALSE(button->isVisible());
        EXPECT_TRUE(button->isHidden());
    }
    EXPECT_EQ(bar->btnDegrade()->toolTip(), tip("Tips_Degrade"));
    EXPECT_EQ(bar->btnRefresh()->toolTip(), tip("Tips_Setting_Reset"));
}

// Handlers add up and run in the order they were wired. One whose target has been destroyed drops
// out, while one wired with a null target has no such tie and runs. The pill needs a status first,
// as it is hidden until then.
TEST_P(TopBarFixture, HelpPillClickRunsEveryWiredHandler) {
    QStringList calls;
    bar->btnOrder_addTarget(&window, [&] { calls << QStringLiteral("status"); });
    {
        QObject gone;
        bar->btnOrder_addTarget(&gone, [&] { calls << QStringLiteral("gone"); });
    }
    bar->btnOrder_addTarget(nullptr, [&] { calls << QStringLiteral("second"); });
    bar->refreshHelpStatus(QStringLiteral("处理中"));
    QTest::mouseClick(bar->helpContainerView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(calls, QStringList({"status", "second"}));
}

TEST_P(TopBarFixture, PopupRowsSizeAndPlaceFollowTheRole) {
    const bool teacher = GetParam();
    hoverNetwork();
    ZQNetTipsView* popup = bar->imgNetwork()->tipsView();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), &window);
    const QRect icon = bar->imgNetwork()->geometry();
    // The pop-up hangs under the icon with right edges aligned: for the teacher x = 1092 - 150 =
    // 942, for the student 1128 - 110 = 1018. Rows are 19 high, two for the teacher (38) and four
    // for the student (76). As a child of the window, not of the bar, it can reach below the bar's
    // 40.
    EXPECT_EQ(popup->geometry(), teacher ? QRect(icon.right() + 1 - 150, icon.bottom() + 1, 150, 38)
                                         : QRect(icon.right() + 1 - 110, icon.bottom() + 1, 110, 76));
    EXPECT_EQ(popup->caption(ZQNetTipsView::Network)->geometry().topLeft(), QPoint(2, 2));
    EXPECT_EQ(popup->caption(ZQNetTipsView::Loss) != nullptr, !teacher);
    EXPECT_EQ(popup->caption(ZQNetTipsView::Delay) != nullptr, !teacher);
    // Each of these calls fills other rows: the level, then delay with loss, then CPU. None wipes
    // what an earlier one set.
    bar->changeNetworkLevel(2);
    bar->changeNetworkLevel(-1, 0, 350, 4);
    bar->changeNetworkLevel(-1, 37, 0, -1);
    TestSupport::saveGrab(&window, teacher ? QStringLiteral("topbar_popup_teacher")
                                           : QStringLiteral("topbar_popup_student"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar->imgNetwork(), &leave);
    EXPECT_FALSE(popup->isVisible());

    // A new superview gets a fresh, empty pop-up.
    QPointer<ZQNetTipsView> old(popup);
    QWidget other;
    // Changing the parent deletes the old pop-up at once, so popup must not be used from here on.
    // The bar now belongs to other and is destroyed with it when the test body ends.
    bar->setParent(&other);
    EXPECT_FALSE(old);
    ASSERT_TRUE(bar->imgNetwork()->tipsView());
    EXPECT_EQ(bar->imgNetwork()->mainView(), &other);
    EXPECT_TRUE(bar->imgNetwork()->tipsView()->value(ZQNetTipsView::Cpu)->text().isEmpty());
}

TEST_P(TopBarFixture, PopupValuesTakeTheirColoursAtTheBounds) {
    const bool teacher = GetParam();
    ZQNetTipsView* popup = bar->imgNetwork()->tipsView();
    ASSERT_TRUE(popup);
    // Each pair of neighbouring cases straddles a bound. CPU is green to 74, orange to 84 and red
    // from 85; delay changes after 400 and 700, loss after 10 and 20.
    const struct {
        quint64 cpu;
        quint64 delay;
        qint64 loss;
        QString cpuText, delayText, lossText;
        QColor colour;
    } cases[] = {
        {74, 400, 10, "74%", "400ms", "10%", Green},
        {75, 401, 11, "75%", "401ms", "11%", Orange},
        {84, 700, 20, "84%", "700ms", "20%", Orange},
        {85, 701, 21, "85%", "701ms", "21%", Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpu);
        // CPU goes in one call, delay and loss in another. The zero CPU in the second must leave
        // the value from the first standing. The teacher's bar takes the same calls although it
        // lacks the last two rows.
        bar->changeNetworkLevel(-1, c.cpu, 0, -1);
        bar->changeNetworkLevel(-1, 0, c.delay, c.loss);
        EXPECT_EQ(popup->value(ZQNetTipsView::Cpu)->text(), c.cpuText);
        EXPECT_EQ(textColour(popup->value(ZQNetTipsView::Cpu)), c.colour);
        if (!teacher) {
            EXPECT_EQ(popup->value(ZQNetTipsView::Delay)->text(), c.delayText);
            EXPECT_EQ(textColour(popup->value(ZQNetTipsView::Delay)), c.colour);
            EXPECT_EQ(popup->value(ZQNetTipsView::Loss)->text(), c.lossText);
            EXPECT_EQ(textColour(popup->value(ZQNetTipsView::Loss)), c.colour);
        }
    }
    // Zero CPU, zero delay and negative loss leave their rows alone.
    bar->changeNetworkLevel(-1, 0, 0, -1);
    EXPECT_EQ(popup->value(ZQNetTipsView::Cpu)->text(), QStringLiteral("85%"));
    if (!teacher) {
        EXPECT_EQ(popup->value(ZQNetTipsView::Delay)->text(), QStringLiteral("701ms"));
        EXPECT_EQ(popup->value(ZQNetTipsView::Loss)->text(), QStringLiteral("21%"));
    }
}

// Three wordings cover the levels: 0 and 2 read as weak, 3 as moderate, 4 and 5 as good, while the
// icon has a picture for each level. After the loop, level 5 is the state that -1 has to keep.
TEST_P(TopBarFixture, NetworkLevelSetsIconStatusAndColourAndANegativeOneNothing) {
    ZQNetTipsView* popup = bar->imgNetwork()->tipsView();
    ASSERT_TRUE(popup);
    const struct {
        qint64 level;
        const char* key;
        QColor colour;
    } cases[] = {{0, "Tips_Network_Weak", Red},
                 {2, "Tips_Network_Weak", Red},
                 {3, "Tips_Network_Moderate", Orange},
                 {4, "Tips_Network_Good", Green},
                 {5, "Tips_Network_Good", Green}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        bar->changeNetworkLevel(c.level);
        EXPECT_EQ(popup->value(ZQNetTipsView::Network)->text(), tip(c.key));
        EXPECT_EQ(textColour(popup->value(ZQNetTipsView::Network)), c.colour);
        const QImage expected =
            Math::imageByName(QStringLiteral("img_network_signal_%1").arg(c.level), ZQBundle::framework())
                .toImage();
        // Without this check a missing picture would match an icon that shows none.
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(bar->imgNetwork()->pixmap().toImage(), expected);
    }
    const QImage before = bar->imgNetwork()->pixmap().toImage();
    bar->changeNetworkLevel(-1);
    EXPECT_EQ(bar->imgNetwork()->pixmap().toImage(), before);
    EXPECT_EQ(popup->value(ZQNetTipsView::Network)->text(), tip("Tips_Network_Good"));
    EXPECT_EQ(popup->value(ZQNetTipsView::Cpu)->text(), QString()); // the level alone touches no other row
}

// For the student the call has to be harmless and leave hasRed() false, as there is no button to
// carry the mark.
TEST_P(TopBarFixture, RedDotChangesTheChatImagesOnlyOnARealChange) {
    if (!GetParam()) {
        bar->changeImageHasRed(true); // no chat button: nothing to mark
        EXPECT_FALSE(bar->hasRed());
        return;
    }
    ZQMButton* chat = bar->btnMessages();
    const QString bundle = ZQBundle::framework();
    const QImage plain = Math::imageByName(QStringLiteral("chat_icon_normal"), bundle).toImage();
    const QImage dotted = Math::imageByName(QStringLiteral("chat_icon_point_normal"), bundle).toImage();
    EXPECT_EQ(chat->image().toImage(), plain);
    bar->changeImageHasRed(true);
    EXPECT_EQ(chat->image().toImage(), dotted);
    EXPECT_EQ(chat->imgHover().toImage(),
              Math::imageByName(QStringLiteral("chat_icon_point_hover"), bundle).toImage());
    // The same value again leaves the button alone, whatever it shows.
    chat->setSelected(true);
    // Taken after selecting the button, so the repeated true would show up if it put the dotted
    // picture back. The change to false is a real one and sets the plain picture even though the
    // button is still selected.
    const QImage shown = chat->image().toImage();
    bar->changeImageHasRed(true);
    EXPECT_EQ(chat->image().toImage(), shown);
    bar->changeImageHasRed(false);
    EXPECT_EQ(chat->image().toImage(), plain);
}

// The parameter is the teacher flag; the generator puts the role into each test's name in place of
// an index.
INSTANTIATE_TEST_SUITE_P(Roles, TopBarFixture, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Teacher" : "Student"; });

} // namespace
