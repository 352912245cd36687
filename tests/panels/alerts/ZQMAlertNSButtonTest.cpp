/*
 * Drives one styled button through its states and checks the colours, radius and flags it reports.
 * State is changed in two ways: directly through setButtonState(), and through enter, leave, press
 * and release events as a pointer would cause them. The fixture styles the button before giving it
 * to its parent, so each test starts from the normal look.
 */
#include "panels/alerts/ZQMAlertNSButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A button in a shown parent, with its own colours and radii per state.
class AlertButton : public ::testing::Test {
protected:
    void SetUp() override {
        button = new ZQMAlertNSButton(QRect(10, 10, 120, 32));
        button->setBackgroundNormalColor(Qt::blue);
        button->setBackgroundHoverColor(Qt::green);
        button->setBackgroundHighlightColor(Qt::red);
        button->setBackgroundSelectedColor(Qt::yellow);
        button->setHoverColor(Qt::white);
        button->setCornerHighlightRadius(6);
        button->setSize(15);
        button->setTitle(QStringLiteral("Exit"));
        // Joining the parent comes after the styling, and the first test then expects the normal
        // colours without having set a state. The parent also takes ownership, so the fixture does
        // not delete the button.
        button->setParent(&parent);
        parent.resize(300, 100);
        parent.show();
    }

    void enter() {
        // The event is made by hand and delivered at once, so the result does not depend on where
        // the real pointer is.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }

    QWidget parent;
    ZQMAlertNSButton* button = nullptr;
};

TEST_F(AlertButton, ShowsTheLookOfEachStateFromWhenItJoinsItsParent) {
    // Colours left unset are opaque black.
    ZQMAlertNSButton plain;
    EXPECT_EQ(plain.normalColor(), QColor(Qt::black));
    EXPECT_EQ(plain.backgroundSelectedColor(), QColor(Qt::black));

    EXPECT_EQ(button->backgroundColor(), QColor(Qt::blue));
    // No normal title colour was set, so it is black, while the hover colour set above shows up
    // only in the hover state.
    EXPECT_EQ(button->titleColor(), QColor(Qt::black));
    EXPECT_EQ(button->titleSize(), 15);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    const struct {
        uint state;
        QColor background;
        // Only the highlight radius was set, to 6; the other states keep 0.
        qreal radius;
        bool selected;
    } cases[] = {
        {ZQMAlertNSButton::Hover, Qt::green, 0, false},
        {ZQMAlertNSButton::Highlight, Qt::red, 6, false},
        {ZQMAlertNSButton::Selected, Qt::yellow, 0, true},
        {ZQMAlertNSButton::Normal, Qt::blue, 0, false},
    };
    // The rows run in order on the same button, so the last one also shows that going back to
    // Normal clears the selected flag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        button->setButtonState(c.state);
        EXPECT_EQ(button->buttonState(), c.state);
        EXPECT_EQ(button->backgroundColor(), c.background);
        EXPECT_EQ(button->cornerRadius(), c.radius);
        EXPECT_EQ(button->selected(), c.selected);
    }
    button->setButtonState(ZQMAlertNSButton::Hover);
    EXPECT_EQ(button->titleColor(), QColor(Qt::white));
}

TEST_F(AlertButton, ARestyleInTheSameColourKeepsTheSize) {
    // The title is black already, so the call changes nothing and its size of 30 is dropped; the
    // 15 from the fixture stays. The gray below is a new colour, and there the size is taken too.
    button->setFontColor(Qt::black, 30);
    EXPECT_EQ(button->titleSize(), 15);
    button->setFontColor(Qt::gray, 30);
    EXPECT_EQ(button->titleColor(), QColor(Qt::gray));
    EXPECT_EQ(button->titleSize(), 30);
}

TEST_F(AlertButton, FollowsThePointerAndClicksOnlyOnAReleaseOverIt) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    enter();
    EXPECT_TRUE(button->hover());
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Hover);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Highlight);
    EXPECT_FALSE(button->mouseUp());
    // The point lies 20 pixels left of the button. The press is over but gives no click, and the
    // highlight stays until the leave event resets it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, 5));
    EXPECT_TRUE(button->mouseUp());
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Highlight);
    leave();
    EXPECT_FALSE(button->hover());
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Normal);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // This press follows a leave with no new enter, and the release over the button still clicks
    // and ends in Normal.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Normal);

    // A disabled button neither changes nor clicks.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Normal);
}

} // namespace
