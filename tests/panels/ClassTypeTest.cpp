#include "panels/ClassType.h"
#include "TestSupport.h"

#include <QAbstractButton>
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

TEST(ClassType, AlertShowsOnceAndEndsWithItsExitButton) {
    QWidget controller;
    controller.show();
    int completions = 0;
    ClassType::showClassTypeAlert(&controller, [&completions] { ++completions; });
    ClassType::showClassTypeAlert(&controller, [&completions] { completions += 100; });
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_TRUE(ClassType::isExitAlertShowing());
    QMessageBox* alert = openAlerts().first();
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    ASSERT_EQ(alert->buttons().size(), 1);
    alert->buttons().first()->click();
    ASSERT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
    EXPECT_EQ(completions, 1);

    // Once it has ended, the next one shows; a missing completion is fine.
    ClassType::showClassTypeAlert(&controller);
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    openAlerts().first()->buttons().first()->click();
    EXPECT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
}

} // namespace
