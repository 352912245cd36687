/*
 * Presents the card chooser over a host widget and presses its tabs, cards and close button, while
 * a recording delegate keeps what a chosen card reports. Tests of titles, grids and tabs build a
 * controller directly and read its widgets; tests of layout, choosing, closing and hover go
 * through present(), because they need a host. Closing is complete only when the presentation list
 * is empty and the chooser object is destroyed, which isClosed() checks after delivering pending
 * deletions.
 */
#include "panels/cards/ZQNCardSelController.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "panels/cards/ZQNCardSelSwitch.h"
#include "panels/cards/ZQNCardSelView.h"
#include "panels/cards/ZQNSelCardItem.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RecordingCardDelegate : public QObject, public ZQNSelectCardProtocol {
public:
    // Holds its own copies of the strings, so a call can be read after the chooser that made it is
    // gone.
    struct Call {
        QString cardId;
        QString userId;
        qint64 cardPoint;
    };
    void afterSelectCardWithCardId(const QString& cardId, const QString& userId, qint64 cardPoint) override {
        calls.append({cardId, userId, cardPoint});
    }
    QList<Call> calls;
};

class CardChooser : public ::testing::Test {
protected:
    // Name, id and delegate are set before the chooser is presented. It is created without a
    // parent and becomes a child of the host through the presentation.
    void present(const QString& userId, const QString& userName) {
        host.resize(1200, 800);
        host.show();
        chooser = new ZQNCardSelController(role);
        chooser->setUserName(userName);
        chooser->setUserId(userId);
        chooser->setPreVC(&host);
        chooser->setCardDelegate(&delegate);
        Presentation::presentAsModalWindow(&host, chooser);
    }
    bool isClosed() {
        // deleteLater() only posts an event, and no event loop runs between the steps of a test.
        // Without this delivery the QPointer would still be set after a close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Presentation::presentedControllers(&host).isEmpty() && chooser.isNull();
    }
    // Sends a press with no release, which is enough for tabs, cards and the close button to act.
    static void press(QWidget* widget) {
        QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Members are destroyed in reverse order, so the host, with a chooser still open in it, goes
    // before the delegate and the role.
    PanelTestKit::Role role{true};
    RecordingCardDelegate delegate;
    QWidget host;
    QPointer<ZQNCardSelController> chooser;
};

TEST_F(CardChooser, TitlesTheRecipientOrAllStudents) {
    // Id 0 means all students, and the name is then left out of the title even though one is set.
    // The second id does not fit in 32 bits, and the third name must appear with its tags as
    // written.
    const struct {
        const char* userId;
        const char* userName;
        QString title;
    } cases[] = {
        {"0", "Amy", ZQLocalize::cardName(role, QStringLiteral("Card_Send_All"))},
        {"5000000000", "Amy",
         ZQLocalize::cardName(role, QStringLiteral("Card_Please_Choose")) + QStringLiteral(" Amy")},
        {"12", "<b>Bo</b>",
         ZQLocalize::cardName(role, QStringLiteral("Card_Please_Choose")) + QStringLiteral(" <b>Bo</b>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        ZQNCardSelController controller(role);
        controller.setUserName(QLatin1String(c.userName));
        controller.setUserId(QLatin1String(c.userId));
        EXPECT_EQ(controller.tipLabel()->text(), c.title);
        // A QLabel left on its automatic format would render a name such as <b>Bo</b> as bold
        // text.
        EXPECT_EQ(controller.tipLabel()->textFormat(), Qt::PlainText);
    }
    // If the lookup handed back the bare key for lack of a text, the comparisons above would still
    // match on both sides; this rules that out for the first title.
    EXPECT_NE(ZQLocalize::cardName(role, QStringLiteral("Card_Send_All")), QStringLiteral("Card_Send_All"));
}

TEST_F(CardChooser, FillsEachTabsGridInTableOrder) {
    const struct {
        const char* id;
        const char* nameKey;
        const char* point;
    } positive[] = {{"5", "Great_Achievement", "+1"},
                    {"2", "Participation", "+1"},
                    {"3", "Follow_Directions", "+1"},
                    {"4", "Creative_idea", "+1"},
                    {"1", "Helping_Others", "+1"}},
      needsWork[] = {{"6", "Out_Of_Chair", "-1"}, {"7", "Disruptive", "-1"}};
    ZQNCardSelController controller(role);
    // A failed ASSERT leaves only this lambda, before an index can run past the list, and the
    // check of the other tab still runs.
    const auto check = [this](const QList<ZQNSelCardItem*>& items, const auto& table, int count) {
        ASSERT_EQ(items.size(), count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(table[i].id);
            const ZQNSelCardItem* item = items.at(i);
            EXPECT_EQ(item->cardId(), QLatin1String(table[i].id));
            EXPECT_EQ(item->cardName(), ZQLocalize::cardName(role, QLatin1String(table[i].nameKey)));
            EXPECT_EQ(item->cardPointLabel()->text(), QLatin1String(table[i].point));
            EXPECT_FALSE(item->cardImg().isNull());
            // Three columns, filled row by row. Item 4 is in column 4 % 3 = 1 and row 4 / 3 = 1,
            // so it starts at 154.5 and 228, which leaves gaps of 16.5 across and 24 down between
            // cards.
            EXPECT_EQ(item->cardFrame(), QRectF((i % 3) * 154.5, (i / 3) * 228, 138, 204));
        }
    };
    check(controller.positiveItems(), positive, 5);
    check(controller.needWorkItems(), needsWork, 2);
    EXPECT_EQ(controller.positiveItems().at(0)->cardPoint(), 1);
    EXPECT_EQ(controller.needWorkItems().at(0)->cardPoint(), -1);
}

TEST_F(CardChooser, LaysOutThePanelInTheMiddleOfItsHost) {
    present(QStringLiteral("0"), QString());
    // A view of the host's window, dimming the host where it is drawn over
    // it: a translucent window of its own would be black without a compositor.
    EXPECT_FALSE(chooser->isWindow());
    EXPECT_EQ(chooser->parentWidget(), &host);
    const QColor behind = host.palette().color(QPalette::Window);
    const QColor dimmed = host.grab().toImage().pixelColor(5, 5);
    // The point (5, 5) lies outside the panel, where a colour of 80 percent opacity covers the
    // host. With a host red of 240 the result is 0.8 × 19 + 0.2 × 240 = 63.2; the tolerance of 2
    // absorbs rounding.
    EXPECT_NEAR(dimmed.red(), 0.8 * 19 + 0.2 * behind.red(), 2);
    EXPECT_NEAR(dimmed.blue(), 0.8 * 26 + 0.2 * behind.blue(), 2);
    EXPECT_EQ(chooser->geometry().size(), host.size());
    // Centred in the 1200 by 800 host: (1200 - 600) / 2 = 300 and (800 - 554) / 2 = 123.
    EXPECT_EQ(chooser->cardView()->geometry(), QRect(300, 123, 600, 554));
    EXPECT_EQ(chooser->closeButton()->geometry(), QRect(552, 0, 36, 32));
    EXPECT_EQ(chooser->positiveBtn()->geometry(), QRect(0, 32, 140, 32));
    // The tabs are 140 wide but start 130 apart, so they overlap by 10.
    EXPECT_EQ(chooser->needWorkBtn()->geometry(), QRect(130, 32, 140, 32));
    EXPECT_EQ(chooser->postiveView()->geometry(), QRect(60, 94, 480, 430));
    EXPECT_EQ(chooser->needWorkView()->geometry(), QRect(60, 94, 480, 430));
    const ZQNSelCardItem* item = chooser->positiveItems().at(0);
    // The picture is centred in the 138 wide card: (138 - 108) / 2 = 15. Below it the points start
    // at 69, exactly where the star ends.
    EXPECT_EQ(item->cardImgView()->geometry(), QRect(15, 0, 108, 117));
    EXPECT_EQ(item->starView()->geometry(), QRect(49, 160, 20, 20));
    EXPECT_EQ(item->cardPointLabel()->x(), 69);
    EXPECT_EQ(item->cardNameFrame().bottom() + 1, 150);
}

TEST_F(CardChooser, AChosenCardGoesToTheDelegateAndCloses) {
    const struct {
        bool needsWorkTab;
        int index;
        // The id travels as text and must arrive unchanged, up to the largest unsigned 64-bit
        // number, which a signed type could not hold.
        const char* userId;
        const char* cardId;
        qint64 point;
    } cases[] = {
        {true, 0, "0", "6", -1},
        {false, 1, "18446744073709551615", "2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardId);
        delegate.calls.clear();
        present(QLatin1String(c.userId), QStringLiteral("Amy"));
        // The chooser opens on the positive tab, so the other grid is hidden until its tab is
        // pressed.
        if (c.needsWorkTab)
            press(chooser->needWorkBtn());
        press((c.needsWorkTab ? chooser->needWorkItems() : chooser->positiveItems()).at(c.index));
        ASSERT_EQ(delegate.calls.size(), 1);
        EXPECT_EQ(delegate.calls.at(0).cardId, QLatin1String(c.cardId));
        EXPECT_EQ(delegate.calls.at(0).userId, QLatin1String(c.userId));
        EXPECT_EQ(delegate.calls.at(0).cardPoint, c.point);
        EXPECT_TRUE(isClosed());
    }
}

TEST_F(CardChooser, WithoutADelegateCardsDoNothingButCloseStillWorks) {
    present(QStringLiteral("0"), QString());
    // Replaces the delegate that present() set with a null of the same type. A card press then
    // neither reports nor closes.
    chooser->setCardDelegate(static_cast<RecordingCardDelegate*>(nullptr));
    press(chooser->positiveItems().at(0));
    // Has to stop the test on failure, because the next line uses the chooser, which would be null
    // by then.
    ASSERT_FALSE(isClosed());
    press(chooser->closeButton());
    EXPECT_TRUE(isClosed());
}

TEST_F(CardChooser, TabsShowOneGridAtATime) {
    ZQNCardSelController controller(role);
    EXPECT_TRUE(controller.positiveBtn()->selected());
    EXPECT_FALSE(controller.postiveView()->isHidden());
    EXPECT_TRUE(controller.needWorkView()->isHidden());
    // Several rounds show that switching leaves nothing behind from the previous one. The loop
    // ends on the positive tab, which the colour and picture checks below rely on.
    for (int round = 0; round < 3; ++round) {
        controller.needWorkBtnClick();
        EXPECT_TRUE(controller.postiveView()->isHidden());
        EXPECT_FALSE(controller.needWorkView()->isHidden());
        EXPECT_TRUE(controller.needWorkBtn()->selected());
        EXPECT_FALSE(controller.positiveBtn()->selected());
        controller.positiveBtnClick();
        EXPECT_FALSE(controller.postiveView()->isHidden());
        EXPECT_TRUE(controller.needWorkView()->isHidden());
    }
    // The selected tab has the white title and its selected picture.
    EXPECT_EQ(controller.positiveBtn()->titleLabel()->palette().color(QPalette::WindowText),
              QColor(Qt::white));
    // An exact comparison works because QColor keeps 16 bits per channel and 0.6 × 65535 is
    // exactly 39321.
    EXPECT_EQ(controller.needWorkBtn()->titleLabel()->palette().color(QPalette::WindowText).alphaF(), 0.6f);
    // Copies of a picture share their cache key, so this tests that the very same picture is in
    // use, without comparing pixels.
    EXPECT_EQ(controller.positiveBtn()->backImage().cacheKey(),
              controller.positiveBtn()->selBackImage().cacheKey());
    EXPECT_EQ(controller.needWorkBtn()->backImage().cacheKey(),
              controller.needWorkBtn()->norBackImage().cacheKey());
}

TEST_F(CardChooser, ACardGrowsUnderThePointer) {
    present(QStringLiteral("0"), QString());
    // The chooser is a child widget, so this activates the host's window, and the wait below is
    // for that window too.
    chooser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
    ZQNSelCardItem* item = chooser->positiveItems().at(2);
    PanelTestKit::enter(item);
    // The picture grows by 10 / 9, from 108 by 117 to 120 by 130. Its top stays at 0 and its
    // centre at 69, since 15 + 54 = 9 + 60, so it spreads sideways and downwards.
    EXPECT_EQ(item->cardImgView()->geometry(), QRect(9, 0, 120, 130));
    PanelTestKit::leave(item);
    EXPECT_EQ(item->cardImgView()->geometry(), QRect(15, 0, 108, 117));
}

TEST_F(CardChooser, SavesPictures) {
    for (bool teacher : {true, false}) {
        // A role for this round, used instead of the fixture's, so that both the teacher and the
        // student pictures are saved.
        PanelTestKit::Role shotRole(teacher);
        ZQNCardSelController controller(shotRole);
        controller.setUserId(QStringLiteral("12"));
        controller.setUserName(QStringLiteral("Amy"));
        const QString suffix = teacher ? QStringLiteral("teacher") : QStringLiteral("student");
        EXPECT_TRUE(QFile::exists(
            TestSupport::saveGrab(&controller, QStringLiteral("card-chooser-positive-") + suffix)));
        controller.needWorkBtnClick();
        EXPECT_TRUE(QFile::exists(
            TestSupport::saveGrab(&controller, QStringLiteral("card-chooser-needs-work-") + suffix)));
    }
}

} // namespace
