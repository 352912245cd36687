/*
 * Shows alerts through one tool over a host view and checks where they lie, how they look and how
 * a tap travels. The fixture's show() gives the tool a tap block and then finds the new controller
 * in the host's list of presented controllers; from there the tests reach the alert view with its
 * box, label and buttons. A click on a button runs the block with that button's index, and then
 * the alert leaves the list. Its deletion is awaited separately, so the tests hold such
 * controllers in guarded pointers.
 */
#include "panels/alerts/ZQMAlertTool.h"
#include "TestSupport.h"
#include "panels/alerts/ZQMAlertController.h"
#include "panels/alerts/ZQMAlertNSButton.h"
#include "panels/alerts/ZQMAlertView.h"
#include "ui/ZQPresentation.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor Ink(19, 22, 26);

// One title colour serves both the normal and the hover state; the background has one colour for
// each state.
struct Style {
    QColor title, normal, hover, highlight;
};
const Style OkStyle{Ink, QColor(206, 212, 220), QColor(164, 169, 176), QColor(67, 66, 84)};
const Style CancelStyle{Qt::white, QColor(59, 130, 255), QColor(47, 104, 204), QColor(60, 87, 198)};

// A host window with a view controller inside it, away from the window's
// origin, and the taps its alerts report.
class AlertFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(100, 80, 900, 700);
        host = new QWidget(&window);
        host->setGeometry(50, 40, 800, 600);
        window.show();
        // Stops the test if the window never appears, since the visibility checks and clicks need
        // a window on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Returns the controller presented last, or null if there is none, which callers check before
    // use. The taps list may be null when a test does not care about taps; otherwise it must
    // outlive the alert, because the block keeps a plain pointer to it.
    ZQMAlertController* show(const QStringList& titles, QList<int>* taps) {
        tool.showAlertAt(host, QStringLiteral("确定要退出教室吗？"), titles, [taps](int index) {
            if (taps)
                taps->append(index);
        });
        const QList<QWidget*> presented = Presentation::presentedControllers(host);
        return presented.isEmpty() ? nullptr : qobject_cast<ZQMAlertController*>(presented.last());
    }

    static void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    QWidget window;
    QWidget* host = nullptr;
    ZQMAlertTool tool;
};

// A view of the host's window rather than a window: a translucent window of
// its own is drawn black where no compositor runs.
TEST_F(AlertFixture, PresentsATranslucentViewOverTheHostThatTakesItsClicks) {
    ZQMAlertController* controller = show({QStringLiteral("OK")}, nullptr);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->isWindow());
    EXPECT_TRUE(controller->isVisible());
    // The alert is a child of the window and not of the host, so its geometry is in window
    // coordinates: the host's corner at (50, 40) and not (0, 0).
    EXPECT_EQ(controller->parentWidget(), &window);
    EXPECT_EQ(controller->preVC(), host);
    EXPECT_TRUE(controller->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(controller->geometry(), QRect(QPoint(50, 40), host->size()));
    EXPECT_EQ(controller->alertView()->geometry(), controller->rect());
    // Laid over the host and above the host's later siblings, it is what a
    // click on the host reaches; it follows the host's frame.
    auto* later = new QWidget(&window);
    later->setGeometry(host->geometry());
    later->show();
    host->setGeometry(60, 50, 700, 500);
    EXPECT_EQ(controller->geometry(), QRect(60, 50, 700, 500));
    // The point lies inside both the moved alert and the later sibling, so the answer tells which
    // is above. childAt() returns the innermost child, hence a part of the alert counts as well.
    QWidget* hit = window.childAt(QPoint(70, 60));
    EXPECT_TRUE(hit == controller || controller->isAncestorOf(hit));
    host->setGeometry(50, 40, 800, 600);

    // Outside the box nothing is drawn; the box is the dark, slightly see-through one.
    const QImage image = controller->grab().toImage();
    // The box is centred, so the corner of the image lies outside it.
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    // Four pixels in from the box's corner is clear of the label, which starts 14 across and 16
    // down. The alert view fills the controller, so the box's coordinates hold for the image too.
    const QPoint inBox = controller->alertView()->viewBox()->geometry().topLeft() + QPoint(4, 4);
    const QColor box = image.pixelColor(inBox);
    // rgb() leaves the transparency out, so the colour is compared here and the alpha on its own
    // below.
    EXPECT_EQ(box.rgb(), Ink.rgb());
    // Alpha is stored in 8 bits: 0.9 of 255 is 229.5, which comes back as about 0.898 or 0.902,
    // hence the tolerance.
    EXPECT_NEAR(box.alphaF(), 0.9, 0.01);
}

TEST_F(AlertFixture, LaysOutOneTwoAndThreeTitles) {
    const struct {
        QStringList titles;
        // Inside the margins the box offers 320 - 2 * 14 = 292. One button takes it all, and two
        // take 140 + 12 + 140 = 292. Three keep their 140 each, so the row grows to 444 and sticks
        // out of the box on both sides.
        int rowWidth;
        int buttonWidth;
    } cases[] = {
        {{QStringLiteral("好的")}, 292, 292},
        {{QStringLiteral("退出"), QStringLiteral("继续上课")}, 292, 140},
        {{QStringLiteral("Exit"), QStringLiteral("Stay"), QStringLiteral("Later")}, 3 * 140 + 2 * 12, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titles.join('/').toStdString());
        ZQMAlertController* controller = show(c.titles, nullptr);
        ASSERT_TRUE(controller);
        ZQMAlertView* alert = controller->alertView();
        const QRect box = alert->viewBox()->geometry();
        // The label's geometry is relative to the box, so it is moved by the box's corner. The
        // row's is compared as it stands, in the same coordinates as the box.
        const QRect label = alert->label()->geometry().translated(box.topLeft());
        const QRect row = alert->buttonRow()->geometry();

        EXPECT_EQ(box.width(), 320);
        EXPECT_NEAR(box.center().x(), alert->rect().center().x(), 1);
        EXPECT_NEAR(box.center().y(), alert->rect().center().y(), 1);
        // The height follows from the text and font, so it is taken from the label itself;
        // position and width are fixed.
        EXPECT_EQ(label, QRect(box.left() + 14, box.top() + 16, 292, label.height()));
        EXPECT_GT(label.height(), 0);
        EXPECT_EQ(alert->label()->text(), QStringLiteral("确定要退出教室吗？"));
        EXPECT_EQ(alert->label()->font().pixelSize(), 15);
        EXPECT_EQ(alert->label()->palette().color(QPalette::WindowText), QColor(232, 233, 244));
        // bottom() is the last pixel inside, so + 1 is the first one below the label and 24 is the
        // gap. The next check subtracts two such bottoms and needs no correction.
        EXPECT_EQ(row.top(), label.bottom() + 1 + 24);
        EXPECT_EQ(box.bottom() - row.bottom(), 18);
        EXPECT_EQ(row.width(), c.rowWidth);
        EXPECT_NEAR(row.center().x(), box.center().x(), 1);
        if (c.titles.size() == 3) {
            EXPECT_GT(row.width(), box.width());
        }

        const QList<ZQMAlertNSButton*> buttons = alert->buttons();
        ASSERT_EQ(buttons.size(), c.titles.size());
        for (int index = 0; index < buttons.size(); ++index) {
            SCOPED_TRACE(index);
            ZQMAlertNSButton* button = buttons.at(index);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->title(), c.titles.at(index));
            EXPECT_EQ(button->property("tag").toInt(), index);
            // Positions are relative to the row, in steps of 152: the buttons start at 0, 152 and
            // 304.
            EXPECT_EQ(button->geometry(), QRect(index * (140 + 12), 0, c.buttonWidth, 32));
            EXPECT_EQ(button->titleSize(), 15);
            // The first of several buttons has the gray look. A button that stands alone has the
            // blue one, as do all after the first.
            const Style& style = buttons.size() > 1 && index == 0 ? OkStyle : CancelStyle;
            EXPECT_EQ(button->titleColor(), style.title);
            EXPECT_EQ(button->backgroundColor(), style.normal);
            button->setButtonState(ZQMAlertNSButton::Hover);
            EXPECT_EQ(button->backgroundColor(), style.hover);
            EXPECT_EQ(button->titleColor(), style.title);
            button->setButtonState(ZQMAlertNSButton::Highlight);
            EXPECT_EQ(button->backgroundColor(), style.highlight);
            button->setButtonState(ZQMAlertNSButton::Normal);
        }
    }
}

TEST_F(AlertFixture, TapBlockGetsTheIndexBeforeTheAlertCloses) {
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(pressed);
        QList<int> taps;
        // Declared before the alert is shown because the block captures it by reference; it is
        // filled in below, before the click. It turns null when the controller is deleted.
        QPointer<ZQMAlertController> controller;
        tool.showAlertAt(host, QStringLiteral("?"), {"A", "B", "C"}, [&](int index) {
            taps.append(index);
            // Still up while the block runs.
            EXPECT_TRUE(controller && controller->isVisible());
            EXPECT_TRUE(Presentation::presentedControllers(host).contains(controller.data()));
        });
        // value(0) gives null for an empty list, so a missing alert fails the check below instead
        // of reading past the end.
        controller = qobject_cast<ZQMAlertController*>(Presentation::presentedControllers(host).value(0));
        ASSERT_TRUE(controller);
        click(controller->alertView()->buttons().at(pressed));
        // The click is delivered before click() returns, so the tap and the emptied list can be
        // checked at once. The controller itself may be deleted later, which needs the wait below.
        EXPECT_EQ(taps, QList<int>{pressed});
        EXPECT_TRUE(Presentation::presentedControllers(host).isEmpty());
        ASSERT_TRUE(TestSupport::waitFor([&] { return controller.isNull(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AlertFixture, ASecondAlertClosesTheFirstWithoutItsTapBlock) {
    QList<int> firstTaps, secondTaps;
    QPointer<ZQMAlertController> first = show({"Exit", "Continue"}, &firstTaps);
    // Guarded as well, to show that the buttons are deleted along with the first controller.
    QPointer<ZQMAlertNSButton> firstButton = first->alertView()->buttons().first();
    QPointer<ZQMAlertController> second = show({"OK"}, &secondTaps);
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(Presentation::presentedControllers(host), QList<QWidget*>{second.data()});
    // At this point the first alert may be deleted already or just hidden; both are accepted, and
    // the wait that follows insists on the deletion.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_TRUE(TestSupport::waitFor([&] { return first.isNull(); }));
    EXPECT_TRUE(firstButton.isNull());
    EXPECT_TRUE(firstTaps.isEmpty());

    click(second->alertView()->buttons().first());
    EXPECT_EQ(secondTaps, QList<int>{0});
    EXPECT_TRUE(firstTaps.isEmpty());
}

TEST_F(AlertFixture, AReleaseOutsideAButtonSendsNothing) {
    QList<int> taps;
    ZQMAlertController* controller = show({"Exit", "Continue"}, &taps);
    ASSERT_TRUE(controller);
    ZQMAlertNSButton* button = controller->alertView()->buttons().at(1);

    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(button->buttonState(), ZQMAlertNSButton::Highlight);
    // The release lands 30 pixels past the button's right edge. It ends the press but reports no
    // tap, and the alert stays up.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 30, button->height() / 2));
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_TRUE(button->mouseUp());
    EXPECT_TRUE(Presentation::presentedControllers(host).contains(controller));

    // A click on the box around the buttons does nothing either.
    QWidget* box = controller->alertView()->viewBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(taps.isEmpty());

    // A full click on the same button still works, so the abandoned press left nothing behind that
    // blocks it.
    click(button);
    EXPECT_EQ(taps, QList<int>{1});
}

} // namespace
