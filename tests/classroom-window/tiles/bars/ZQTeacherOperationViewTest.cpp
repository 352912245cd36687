/*
 * Checks the teacher's own button bar: its two rows, the looks each command bit gives, and the
 * disabling of the stage button. A test sets a width, which fixes the size and place of the
 * buttons, or a mask, which the bar keeps as currentState and turns into images and tooltips. The
 * two act together when the stage button is enabled again, since its look then comes from the last
 * mask. The window owns the bar, so the fixture holds only a plain pointer.
 */
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TileTestKit::shows;
using ZQMTileFrame::frame;

// role is declared before window, so it outlives the bar, which the window deletes as its child.
class TeacherBar : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 200);
        bar = new ZQTeacherOperationView(role, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void setWidth(qreal width) {
        ZQMTileFrame::setFrame(bar, QRectF(0, 0, width, bar->fittingHeight(width)));
    }
    QString tip(const char* key) const { return ZQLocalize::localizeTips(role, QLatin1String(key)); }

    PanelTestKit::Role role{true};
    QWidget window;
    ZQTeacherOperationView* bar = nullptr;
};

TEST_F(TeacherBar, SharesItsWidthWithFiveEqualGaps) {
    setWidth(336);
    EXPECT_DOUBLE_EQ(bar->fittingHeight(336), 68);
    // The five gaps share 336 - 4 * 32 = 208 points, 41.6 each. The lower row starts at 36, a
    // button of 32 and the space of 4 above it, and ends at the full height of 68.
    const qreal xs[] = {41.6, 115.2, 188.8, 262.4};
    ZQMButton* bottom[] = {bar->btnAllStar(), bar->btnAllStage(), bar->btnSSMicophone(), bar->btnMouse()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(frame(bottom[i]).x(), xs[i], 1e-9) << i;
        EXPECT_EQ(frame(bottom[i]).y(), 36);
        EXPECT_EQ(frame(bottom[i]).size(), QSizeF(32, 32));
    }
    // The top row stands over the first three, 4 points above.
    ZQMButton* top[] = {bar->btnMicophone(), bar->btnCamera(), bar->btnRestore()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(frame(top[i]).x(), xs[i], 1e-9) << i;
        EXPECT_EQ(frame(top[i]).y(), 0);
    }
    TestSupport::saveGrab(bar, QStringLiteral("teacher-bar-336"));

    setWidth(84);
    // 84 is half of 168, the width at which buttons reach full size. The space between the rows
    // does not shrink with them: 16 + 4 + 16 makes the height 36.
    EXPECT_DOUBLE_EQ(bar->radio(), 0.5);
    EXPECT_EQ(frame(bar->btnAllStar()).size(), QSizeF(16, 16));
    EXPECT_DOUBLE_EQ(bar->height(), 36);
    EXPECT_DOUBLE_EQ(frame(bar->btnMicophone()).y(), 0);
    TestSupport::saveGrab(bar, QStringLiteral("teacher-bar-84"));

    // 0 changes nothing; neither do empty and huge bars break the layout.
    bar->relayoutViewBy(0);
    EXPECT_EQ(frame(bar->btnAllStar()).size(), QSizeF(16, 16));
    setWidth(0);
    // The side does not grow past 32 however wide the bar is, and the width of 0 just before
    // leaves nothing behind that would upset this layout.
    setWidth(10000);
    EXPECT_EQ(frame(bar->btnAllStar()).size(), QSizeF(32, 32));
}

TEST_F(TeacherBar, TheMaskGivesImagesAndTooltips) {
    struct Row {
        const char* name;
        ZQMButton* button;
        quint64 bit;
        const char* setImage;
        const char* setTip;
        const char* clearImage;
        const char* clearTip;
    };
    // The mouse row uses bit 0x10 here, whereas the mouse button of the student's bar goes by
    // 0x01, so the two bars read the same mask differently.
    const Row rows[] = {
        {"mouse", bar->btnMouse(), 0x10, "mouse_all_normal", "Tip_Teacher_Forbid_Mice", "mouse_all_click",
         "Tip_Teacher_Unforbid_Mice"},
        {"camera", bar->btnCamera(), 0x02, "camera_normal", "Tip_Teacher_Close_Camera", "camera_click",
         "Tip_Teacher_Open_Camera"},
        {"microphone", bar->btnMicophone(), 0x04, "mic_normal", "Tip_Teacher_Close_Micophone", "mic_click",
         "Tip_Teacher_Open_Micophone"},
        {"all microphones", bar->btnSSMicophone(), 0x08, "mic_all_normal", "Tip_Teacher_Close_Micophones",
         "mic_all_click", "Tip_Teacher_Open_Micophones"},
        {"all on stage", bar->btnAllStage(), 0x20, "stage_all_normal", "Tips_All_On_Stage", "stage_all_click",
         "Tips_All_Off_Stage"},
    };
    // 0x3E sets the bits of all five rows and 0x08 a single one. 0x01 belongs to no row, so every
    // button must look cleared although the mask is not zero, and currentState must still return
    // it unchanged.
    const quint64 masks[] = {0x00, 0x3E, 0x08, 0x01, ~quint64(0)};
    for (const quint64 mask : masks) {
        bar->refreshCommandBy(mask);
        EXPECT_EQ(bar->currentState(), mask);
        for (const Row& row : rows) {
            const bool set = mask & row.bit;
            EXPECT_TRUE(shows(row.button->imgNormal(), QLatin1String(set ? row.setImage : row.clearImage)))
                << row.name << " mask " << mask;
            EXPECT_EQ(row.button->toolTip(), tip(set ? row.setTip : row.clearTip))
                << row.name << " mask " << mask;
        }
    }
    // The crossed hover images go with the crossed images.
    bar->refreshCommandBy(0);
    EXPECT_TRUE(shows(bar->btnMicophone()->imgHover(), QStringLiteral("mic_hover_x")));
    // Stars and restore keep theirs.
    EXPECT_TRUE(shows(bar->btnAllStar()->imgNormal(), QStringLiteral("star_all_normal")));
    EXPECT_TRUE(shows(bar->btnRestore()->imgNormal(), QStringLiteral("re_normal")));
    EXPECT_EQ(bar->btnAllStar()->toolTip(), tip("Tips_Card_All"));
    EXPECT_EQ(bar->btnRestore()->toolTip(), tip("Tip_Teacher_Reset"));
    setWidth(168);
    TestSupport::saveGrab(bar, QStringLiteral("teacher-bar-all-off"));
}

TEST_F(TeacherBar, StartsWithCreationLooks) {
    // A state of 0 at the start does not mean cleared looks: the buttons carry the images and
    // tooltips of set bits until the first refresh. After refreshCommandBy(0) the same state goes
    // with the crossed ones.
    EXPECT_EQ(bar->currentState(), 0u);
    EXPECT_TRUE(shows(bar->btnMicophone()->imgNormal(), QStringLiteral("mic_normal")));
    EXPECT_EQ(bar->btnMicophone()->toolTip(), tip("Tip_Teacher_Close_Micophone"));
    EXPECT_EQ(bar->btnSSMicophone()->toolTip(), tip("Tip_Teacher_Close_Micophones"));
    EXPECT_EQ(bar->btnMouse()->toolTip(), tip("Tip_Teacher_Forbid_Mice"));
}

TEST_F(TeacherBar, ADisabledStageButtonShowsSoAndTakesNoClick) {
    // The simulated click lands in the middle of the button, so the bar is laid out first.
    setWidth(168);
    QSignalSpy clicks(bar->btnAllStage(), &QAbstractButton::clicked);
    bar->refreshCommandBy(0x3E);
    bar->btnAllStageEnable(false);
    EXPECT_TRUE(shows(bar->btnAllStage()->imgNormal(), QStringLiteral("stage_all_disable")));
    EXPECT_TRUE(shows(bar->btnAllStage()->imgHover(), QStringLiteral("stage_all_disable")));
    EXPECT_TRUE(bar->btnAllStage()->toolTip().isEmpty());
    // Qt buttons emit no clicked signal while disabled, so the spy must stay empty.
    QTest::mouseClick(bar->btnAllStage(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);

    // A refresh puts the on or off images back even while disabled.
    bar->refreshCommandBy(0x1E);
    EXPECT_TRUE(shows(bar->btnAllStage()->imgNormal(), QStringLiteral("stage_all_click")));
    // 0x1E is 0x3E without the stage bit 0x20. The refresh changes only the look; the button stays
    // disabled until it is enabled explicitly.
    EXPECT_FALSE(bar->btnAllStage()->isEnabled());

    bar->btnAllStageEnable(true);
    // Enabling draws the button from the mask that came in while it was disabled, 0x1E, and not
    // from the 0x3E that held when it was disabled.
    EXPECT_TRUE(shows(bar->btnAllStage()->imgNormal(), QStringLiteral("stage_all_click")));
    EXPECT_EQ(bar->btnAllStage()->toolTip(), tip("Tips_All_Off_Stage"));
    QTest::mouseClick(bar->btnAllStage(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
