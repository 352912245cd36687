/*
 * Checks the look of the error page's reload button and who handles its two buttons. The view
 * starts with a styled green title, changes its corners once laid out, and drops the green for a
 * plain title. The line button runs a block set from outside, while the reload button is left to
 * the owner.
 */
#include "web/status/ZQMacErrorView.h"
#include "session/ZQRoleSource.h"
#include "web/status/ZQNSView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StudentRole : public ZQRoleSource {
public:
    bool isTeacher() const override { return false; }
};

TEST(ErrorView, ReloadButtonStylesAndTheLineButtonRunsTheBlock) {
    StudentRole role;
    ZQMacErrorView view(role);
    EXPECT_TRUE(view.errorTipLabel()->text().isEmpty());
    EXPECT_EQ(view.errorTipLabel()->palette().color(QPalette::WindowText), QColor(0x46, 0xC6, 0x61));
    EXPECT_TRUE(view.hasStyledRefreshTitle());
    EXPECT_TRUE(view.refreshBtn()->styleSheet().contains("color: #46C661"));
    EXPECT_TRUE(view.refreshBtn()->styleSheet().contains("border-radius: 3px"));
    EXPECT_EQ(view.refreshBtn()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(view.buttonEn()->cursor().shape(), Qt::PointingHandCursor);

    view.resize(view.sizeHint());
    view.show();
    // Before showing, the radius was a fixed 3px. Once shown it is half the button's height in
    // whole pixels: a height of 31 would give 15px.
    EXPECT_TRUE(view.refreshBtn()->styleSheet().contains(
        QStringLiteral("border-radius: %1px").arg(view.refreshBtn()->height() / 2)));
    EXPECT_TRUE(view.refreshBtn()->styleSheet().contains("border: 1px solid #46C661"));

    // A plain title loses the green.
    view.setRefreshTitle("Reload");
    EXPECT_EQ(view.refreshBtn()->text(), "Reload");
    EXPECT_FALSE(view.refreshBtn()->styleSheet().contains("color:"));

    // The block is optional, so a click before one is set must return without calling anything.
    view.buttonClick(); // no block: nothing
    int calls = 0;
    view.setChangeDomainBlock([&] { ++calls; });
    QTest::mouseClick(view.buttonEn(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    QTest::mouseClick(view.refreshBtn(), Qt::LeftButton);
    EXPECT_EQ(calls, 1) << "the reload button has its owner's action";
}

} // namespace
