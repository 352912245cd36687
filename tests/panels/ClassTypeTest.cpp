#include "panels/ClassType.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"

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
    ZQTestEnvironment env;
    QWidget controller;
    controller.show();
    int completions = 0;
    ClassType::showClassTypeAlert(&controller, env.user, [&completions] { ++completions; });
    ClassType::showClassTypeAlert(&controller, env.user, [&completions] { completions += 100; });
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
    ClassType::showClassTypeAlert(&controller, env.user);
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    openAlerts().first()->buttons().first()->click();
    EXPECT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
}

TEST(ClassType, AlertSpeaksTheUsersRole) {
    const struct {
        ZQUserManager::UserType role;
        const char* message;
        const char* button;
    } cases[] = {
        {ZQUserManager::Teacher, "The classroom ran into a problem. Please leave and enter again.", "Exit"},
        {ZQUserManager::Student, "教室出现异常，请退出后重新进入", "退出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ZQTestEnvironment env;
        env.user.setUserType(c.role);
        QWidget controller;
        controller.show();
        ClassType::showClassTypeAlert(&controller, env.user);
        ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
        QMessageBox* alert = openAlerts().first();
        EXPECT_EQ(alert->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(alert->buttons().first()->text(), QString::fromUtf8(c.button));
        alert->buttons().first()->click();
        ASSERT_TRUE(TestSupport::waitFor([] { return !ClassType::isExitAlertShowing(); }));
    }
}

} // namespace
