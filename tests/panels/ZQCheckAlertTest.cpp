#include "panels/ZQCheckAlert.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(CheckAlert, IgnoresAnEmptyText) {
    ZQCheckAlert alert(QRect(20, 40, 300, 124));
    EXPECT_EQ(alert.geometry(), QRect(20, 40, 300, 124));
    alert.setAlertText(QStringLiteral("<b>Class starts soon</b>"));
    alert.setAlertText(QString());
    EXPECT_EQ(alert.label()->text(), "<b>Class starts soon</b>");
    EXPECT_EQ(alert.label()->textFormat(), Qt::PlainText); // page text is never rich text
    ASSERT_TRUE(alert.yesButton());
    ASSERT_TRUE(alert.noButton());
    EXPECT_NE(alert.yesButton(), alert.noButton());
}

} // namespace
