/*
 * Checks two panel calls: the prompt that keeps its text when given an empty one, and the class
 * type alert called with just a controller and a completion. That alert's showing state is static
 * and shared by the whole process, so the test ends each alert it opens and waits until the state
 * is clear.
 */
#include "TestSupport.h"
#include "panels/ClassType.h"
#include "panels/ZQCheckAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QList<QMessageBox*> openAlerts() {
    QList<QMessageBox*> alerts;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            alerts.append(box);
    return alerts;
}

TEST(PanelInterfaces, CheckAlertIgnoresAnEmptyText) {
    ZQCheckAlert alert(QRect(20, 40, 300, 124));
    EXPECT_EQ(alert.geometry(), QRect(20, 40, 300, 124));
    alert.setAlertText(QStringLiteral("<b>Class starts soon</b>"));
    // A null string must leave the earlier text in place.
    alert.setAlertText(QString());
    EXPECT_EQ(alert.label()->text(), "<b>Class starts soon</b>");
    EXPECT_EQ(alert.label()->textFormat(), Qt::PlainText); // page text is never rich text
    ASSERT_TRUE(alert.yesButton());
    ASSERT_TRUE(alert.noButton());
    EXPECT_NE(alert.yesButton(), alert.noButton());
}

TEST(PanelInterfaces, ClassTypeAlertShowsOnceAndEndsWithItsExitButton) {
    QWidget controller;
    controller.show();
    int completions = 0;
    ClassType::showClassTypeAlert(&controller, [&completions] { ++completions; });
    // Refused while the first alert is open; had its completion run as well, the count would be
    // 101.
    ClassType::showClassTypeAlert(&controller, [&completions] { completions += 100; });
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(ClassType::isExitAlertShowing());
    QMessageBox* alert = openAlerts().first();
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    ASSERT_EQ(alert->buttons().size(), 1);
    alert->buttons().first()->click();
    // The state is waited for, not read straight after the click, and the completion count is
    // checked only then.
    ASSERT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
    EXPECT_EQ(completions, 1);

    // Once it has ended, the next one shows; a missing completion is fine.
    ClassType::showClassTypeAlert(&controller);
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    openAlerts().first()->buttons().first()->click();
    // Leaves no alert behind for later tests in this process.
    EXPECT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
}

} // namespace
