/*
 * Checks the button bar for a student's tile in its two forms, with a restore row and without.
 * Bars are given a width, take their height from fittingHeight, and are then measured through the
 * frames of their buttons. A command mask passed to refreshCommandBy then picks image and tooltip
 * for the mouse, camera and microphone buttons, while the star keeps its image. Expected tooltips
 * are looked up with the same role object that the bar is built with.
 */
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TileTestKit::shows;
using ZQMTileFrame::frame;

class StudentBar : public ::testing::Test {
protected:
    // The exposure check sits in SetUp and not in a constructor, because a fatal gtest assertion
    // returns from its function and cannot be used in a constructor.
    void SetUp() override {
        window.resize(400, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void place(ZQStudentOperationView* bar, qreal width) {
        ZQMTileFrame::setFrame(bar, QRectF(0, 0, width, bar->fittingHeight(width)));
    }
    QString tip(const char* key) const { return ZQLocalize::localizeTips(role, QLatin1String(key)); }

    PanelTestKit::Role role{true};
    QWidget window;
};

TEST_F(StudentBar, WithRestoreTwoRowsForCommandOne) {
    auto* withRestore = new ZQStudentOperationView(role, &window);
    auto* forCommand = ZQStudentOperationView::forCommand(role, &window);
    // The window is already visible, and Qt does not show children added to a visible parent by
    // itself.
    withRestore->show();
    forCommand->show();
    place(withRestore, 336);
    place(forCommand, 336);
    EXPECT_TRUE(withRestore->restoreable());
    EXPECT_FALSE(forCommand->restoreable());
    EXPECT_EQ(forCommand->btnRestore(), nullptr);
    EXPECT_DOUBLE_EQ(withRestore->height(), 68);
    EXPECT_DOUBLE_EQ(forCommand->height(), 32);
    // The restore button stands over the star.
    const QRectF star = frame(withRestore->btnStar());
    EXPECT_EQ(frame(withRestore->btnRestore()), star.translated(0, -36));
    // Four buttons of 32 leave 336 - 128 = 208 points, shared by five gaps of 41.6; each x is then
    // 73.6 after the one before.
    const qreal xs[] = {41.6, 115.2, 188.8, 262.4};
    ZQMButton* row[] = {forCommand->btnStar(), forCommand->btnMicophone(), forCommand->btnCamera(),
                        forCommand->btnMouse()};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(frame(row[i]).x(), xs[i], 1e-9) << i;
    TestSupport::saveGrab(withRestore, QStringLiteral("student-bar-with-restore"));
    TestSupport::saveGrab(forCommand, QStringLiteral("student-bar-for-command"));

    struct Case {
        qreal width;
        qreal side;
    };
    // Below a width of 168 the side shrinks in proportion, so 112 gives about 21.33 and 84 gives
    // 16. From 168 up it stays at 32, even at 500.
    for (const Case& c : {Case{168, 32}, Case{500, 32}, Case{112, 32 * 112.0 / 168}, Case{84, 16}}) {
        place(forCommand, c.width);
        EXPECT_NEAR(forCommand->buttonSide(), c.side, 1e-9) << c.width;
        EXPECT_NEAR(frame(forCommand->btnMouse()).width(), c.side, 1e-9) << c.width;
    }
    // A width of 0 is ignored: the side stays at 16 from the last width, 84.
    forCommand->relayoutViewBy(0);
    EXPECT_NEAR(forCommand->buttonSide(), 16, 1e-9);
}

TEST_F(StudentBar, TheMaskGivesImagesAndTooltips) {
    auto bar = std::make_unique<ZQStudentOperationView>(role);
    // Before any refresh: the creation tooltips.
    EXPECT_EQ(bar->btnMouse()->toolTip(), tip("Tip_Forbid_Student_Mouse"));
    EXPECT_EQ(bar->btnMicophone()->toolTip(), tip("Tip_Mute_Student"));
    EXPECT_EQ(bar->btnCamera()->toolTip(), tip("Tip_Close_Student_Camera"));
    EXPECT_EQ(bar->btnStar()->toolTip(), tip("Tip_Teacher_Send_Card"));
    EXPECT_EQ(bar->btnRestore()->toolTip(), tip("Tip_Teacher_Reset"));

    struct Row {
        const char* name;
        ZQMButton* button;
        quint64 bit;
        const char* setImage;
        const char* setTip;
        const char* clearImage;
        const char* clearTip;
    };
    const Row rows[] = {
        {"mouse", bar->btnMouse(), 0x01, "mouse_normal", "Tip_Forbid_Student_Mouse", "mouse_click",
         "Tip_Unforbid_Student_Mouse"},
        {"camera", bar->btnCamera(), 0x02, "camera_normal", "Tip_Close_Student_Camera", "camera_click",
         "Tip_Open_Student_Camera"},
        {"microphone", bar->btnMicophone(), 0x04, "mic_normal", "Tip_Mute_Student", "mic_click",
         "Tip_Unmute_Student"},
    };
    // With 0x06 the camera and microphone bits are set and the mouse bit 0x01 is clear, so the
    // mouse button gets the crossed image and the tooltip that offers to allow it again. The last
    // mask also sets bits that no row uses.
    for (const quint64 mask : {quint64(0x06), quint64(0x00), quint64(0x07), ~quint64(0)}) {
        bar->refreshCommandBy(mask);
        for (const Row& row : rows) {
            const bool set = mask & row.bit;
            EXPECT_TRUE(shows(row.button->imgNormal(), QLatin1String(set ? row.setImage : row.clearImage)))
                << row.name << " mask " << mask;
            EXPECT_EQ(row.button->toolTip(), tip(set ? row.setTip : row.clearTip))
                << row.name << " mask " << mask;
        }
        EXPECT_TRUE(shows(bar->btnStar()->imgNormal(), QStringLiteral("star_normal")));
    }
    bar->refreshCommandBy(0x06);
    EXPECT_EQ(bar->btnMouse()->toolTip(), tip("Tip_Unforbid_Student_Mouse"));

    bar->btnStar()->setEnabled(false);
    bar->resetBtnStar();
    EXPECT_TRUE(bar->btnStar()->isEnabled());
}

} // namespace
