#include "DesktopContainerFixture.h"
#include "panels/ZQCheckAlert.h"
#include "web/desktop/ZQMPresentationAnimator.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ZQMMacWebViewControllerRatio, isTheContentWidthOver1920ToTwoDecimals) {
    const struct {
        double width;
        double ratio;
    } cases[] = {{1440, 0.75}, {1920, 1.0}, {1680, double(0.88f)}, {1366, double(0.71f)}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZQMMacWebViewController::screenRatioFor(c.width), c.ratio) << c.width;
}

TEST(ZQMPresentationAnimator, slidesInFromBelowByTheBoundsWidth) {
    QWidget presenting;
    presenting.resize(1200, 900);
    presenting.show();
    QWidget presented;
    ZQMPresentationAnimator().animatePresentationOfViewController(&presented, &presenting);
    EXPECT_EQ(presented.parentWidget(), &presenting);
    EXPECT_EQ(presented.geometry(), QRect(0, 1200, 1200, 900));
    EXPECT_TRUE(TestSupport::waitFor([&] { return presented.geometry() == QRect(0, 0, 1200, 900); }));
}

TEST(ZQMPresentationAnimator, showsNothingWithoutAShownWindow) {
    QWidget presenting;
    presenting.resize(1200, 900);
    QWidget presented;
    ZQMPresentationAnimator().animatePresentationOfViewController(&presented, &presenting);
    EXPECT_EQ(presented.parentWidget(), nullptr);
}

TEST_F(DesktopContainer, theNativeClassroomHoldsTheTimeslotPromptBackUntilItGoes) {
    make(ZQMacWebViewController::Role::Teacher);
    container->show();
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(container->mathVC(), nullptr);
    EXPECT_EQ(classroom.mathController().data(), static_cast<QObject*>(window));
    EXPECT_TRUE(container->isRootWebViewHiden());
    EXPECT_EQ(classroom.globalScreenRadio(), 0.75);
    // A second request while one is shown makes no second window.
    FakeClassroomWindow* first = window;
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=43&nativeType=true"));
    EXPECT_EQ(window, first);

    const double start = QDateTime::currentMSecsSinceEpoch() + 600000.0;
    container->showCheckAlertWithStartTime(start);
    EXPECT_EQ(container->timeslotReminder().checkAlert(), nullptr);

    window->userExit();
    EXPECT_EQ(container->mathVC(), nullptr);
    EXPECT_FALSE(container->isRootWebViewHiden());
    container->showCheckAlertWithStartTime(start);
    EXPECT_NE(container->timeslotReminder().checkAlert(), nullptr);
}

TEST_F(DesktopContainer, closesAtOnceWithoutANativeClassroomAndNeverWithOne) {
    make(ZQMacWebViewController::Role::Student);
    container->show();
    EXPECT_TRUE(container->closeWindowIfNeeded());
    container->showNativeRoom(platform.pageUrl("classroom.html?classroom_id=42&nativeType=true"));
    ASSERT_NE(container->mathVC(), nullptr);
    // The fake window leaves the class when asked, as the real one does
    // outside a running class; the main window stays either way.
    EXPECT_FALSE(container->closeWindowIfNeeded());
}

} // namespace
