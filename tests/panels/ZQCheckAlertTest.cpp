/*
 * Builds the check alert directly and reads back its geometry, texts and painted pixels. The
 * layout test places it in a shown page and measures it again after each change of text or size,
 * since label and buttons must be placed anew. The other two tests use an alert without a parent,
 * and the drawing test renders it to an image instead of showing it.
 */
#include "panels/ZQCheckAlert.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The prompt as the teacher's container places it over a 1000 × 700 page.
TEST(CheckAlert, LaysOutTextAndButtonsInItsFrame) {
    QWidget page;
    page.resize(1000, 700);
    page.show();
    // The top is 700 - 144 = 556, and with a height of 124 the alert ends at 680, which leaves 20
    // pixels below it as on both sides.
    ZQCheckAlert& alert = *new ZQCheckAlert(QRect(20, 700 - 144, 1000 - 40, 124), &page);
    alert.show();
    EXPECT_EQ(alert.geometry(), QRect(20, 556, 960, 124));
    // Buttons are placed from the right edge: Yes starts at 780 and No at 600. The top of 32
    // centres 60 pixels in a height of 124.
    EXPECT_EQ(alert.yesButton()->geometry(), QRect(960 - 20 - 160, 32, 160, 60));
    EXPECT_EQ(alert.noButton()->geometry(), QRect(960 - 20 - 160 - 20 - 160, 32, 160, 60));
    EXPECT_EQ(alert.yesButton()->text(), "Yes");
    EXPECT_EQ(alert.noButton()->text(), "No");

    alert.setAlertText(QStringLiteral("Please double confirm your availability on the portal for standby."));
    const QRect label = alert.label()->geometry();
    EXPECT_EQ(label.left(), 20);
    // QRect::right() is the last pixel inside, hence the + 1. The label ends at 600 - 20 = 580.
    EXPECT_EQ(label.right() + 1, alert.noButton()->geometry().left() - 20);
    EXPECT_GT(label.height(), 0);
    // The centre is rounded to whole pixels, so an odd or even height may shift it by one.
    EXPECT_NEAR(label.center().y(), alert.height() / 2, 1);
    EXPECT_EQ(alert.label()->font().pixelSize(), 17);

    // A long text is cut to the label's greatest height, still centred.
    alert.setAlertText(QString("Please ensure you are logged in to portal on your computer. ").repeated(12));
    EXPECT_EQ(alert.label()->height(), 80);
    EXPECT_EQ(alert.label()->y(), (124 - 80) / 2);

    // The layout follows a new size.
    alert.resize(700, 124);
    EXPECT_EQ(alert.yesButton()->geometry().right() + 1, 700 - 20);
}

TEST(CheckAlert, IgnoresAnEmptyTextAndShowsPageTextAsPlainText) {
    ZQCheckAlert alert(QRect(20, 40, 900, 124));
    alert.setAlertText(QStringLiteral("<b>Class starts soon</b>"));
    // An empty text must leave the earlier one in place, both in the stored text and in the label.
    alert.setAlertText(QString());
    EXPECT_EQ(alert.alertText(), "<b>Class starts soon</b>");
    EXPECT_EQ(alert.label()->text(), "<b>Class starts soon</b>");
    EXPECT_EQ(alert.label()->textFormat(), Qt::PlainText);
}

TEST(CheckAlert, DrawsAWhiteBoxWithAGreenBorderAndItsButtonImages) {
    ZQCheckAlert alert(QRect(0, 0, 600, 124));
    const QImage image = alert.grab().toImage();
    const QColor green = ZQCheckAlert::borderColor();
    EXPECT_EQ(image.pixelColor(300, 1).rgb(), green.rgb()); // the border along the top edge
    EXPECT_EQ(image.pixelColor(300, 10), QColor(Qt::white));
    // Both buttons show an image of their own, not the box's white.
    const QPoint yes = alert.yesButton()->geometry().center();
    // Both samples lie at the same offset from their button's centre, 30 pixels from the left edge
    // and 10 from the bottom, so the last check compares like with like.
    const QPoint no = alert.noButton()->geometry().center() + QPoint(-50, 20);
    EXPECT_NE(image.pixelColor(yes + QPoint(-50, 20)), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(no), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(yes + QPoint(-50, 20)), image.pixelColor(no));
}

} // namespace
