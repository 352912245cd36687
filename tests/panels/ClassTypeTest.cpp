/*
 * Checks the alert that asks the user to leave a classroom in trouble: one at a time, in the
 * language of the user's role, with an exit block run by its only button. The flag that keeps a
 * second alert away lives in the classroom context, so each test gets a fresh one from the
 * fixture. The flag is set when the alert shows and is freed by the button or by the end of the
 * controller.
 */
#include "panels/ClassType.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Looks through all widgets of the application and takes visible boxes only, so an alert that is
// closed but not yet deleted does not count.
QList<QMessageBox*> openAlerts() {
    QList<QMessageBox*> alerts;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            alerts.append(box);
    return alerts;
}

class ClassTypeAlert : public ::testing::Test {
protected:
    ZQTestEnvironment env;
    ZQClassroomContext context{std::make_unique<ZQNoAudioFileManager>()};
};

TEST_F(ClassTypeAlert, OneAlertUntilExitThenTheNextShows) {
    QWidget controller;
    controller.show();
    int exits = 0;
    // The box is deleted some time after the click, so a guarded pointer is used to see it go.
    QPointer<QMessageBox> alert = ClassType::showClassTypeAlert(&controller, context, env.user, [&] {
        // The flag still holds while the exit block runs.
        EXPECT_TRUE(context.hasShowExitAlert());
        ++exits;
    });
    ASSERT_TRUE(alert);
    EXPECT_TRUE(context.hasShowExitAlert());
    // The refused call returns null and drops its block; if the block were kept and run, the exits
    // would be 101 and not 1.
    EXPECT_EQ(ClassType::showClassTypeAlert(&controller, context, env.user, [&] { exits += 100; }), nullptr);
    ASSERT_TRUE(TestSupport::waitFor([] { return !openAlerts().isEmpty(); }));
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    ASSERT_EQ(alert->buttons().size(), 1);

    alert->buttons().first()->click();
    // The block has run and the flag is free as soon as the click returns; only the deletion is
    // waited for.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(context.hasShowExitAlert());
    ASSERT_TRUE(TestSupport::waitFor([&] { return alert.isNull(); }));

    // After Exit the next request shows again; a missing exit block is fine.
    QPointer<QMessageBox> next = ClassType::showClassTypeAlert(&controller, context, env.user);
    ASSERT_TRUE(next);
    next->buttons().first()->click();
    EXPECT_FALSE(context.hasShowExitAlert());
    EXPECT_EQ(exits, 1);
}

TEST_F(ClassTypeAlert, AlertGoneWithItsControllerFreesTheFlagWithoutExit) {
    int exits = 0;
    {
        QWidget controller;
        controller.show();
        ASSERT_TRUE(ClassType::showClassTypeAlert(&controller, context, env.user, [&] { ++exits; }));
    }
    // Leaving the scope destroyed the controller while its alert was still open.
    EXPECT_FALSE(context.hasShowExitAlert());
    EXPECT_EQ(exits, 0);
}

TEST_F(ClassTypeAlert, SpeaksTheUsersRole) {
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
        env.user.setUserType(c.role);
        QWidget controller;
        controller.show();
        QMessageBox* alert = ClassType::showClassTypeAlert(&controller, context, env.user);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(alert->buttons().first()->text(), QString::fromUtf8(c.button));
        // Each round must end its alert, or the flag would refuse the next role's.
        alert->buttons().first()->click();
        EXPECT_FALSE(context.hasShowExitAlert());
    }
}

} // namespace
