// The placeholder, the volume meter, the media tips banner and the render
// host of a tile.
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TextFit.h"
#include "classroom-window/tiles/ZQMMediaTipsView.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMVideoView.h"
#include "classroom-window/tiles/ZQMVolumeShowView.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQProgressView.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// QPixmap has no comparison of its own, so both sides become QImage, whose == compares size and
// pixels. The label must therefore hold the picture unscaled; a resized copy would not match.
bool samePicture(const QLabel* label, const char* name) {
    return label->pixmap().toImage() ==
           Math::imageByName(QLatin1String(name), ZQBundle::framework()).toImage();
}

TEST(Placeholder, TextsAndPictureByViewerAndTileUser) {
    struct Case {
        bool viewerIsTeacher;
        bool tileIsTeacher;
        QString title;
        QString subtitle;
        const char* picture;
    };
    // Serves only to look up expected texts; the viewer under test is made anew for each case.
    PanelTestKit::Role teacher(true);
    const QString wait = QString::fromUtf8("请耐心等待...");
    const QList<Case> cases = {
        {true, true, "", wait, "status_teacher"},
        {true, false, ZQLocalize::localizeStates(teacher, "State_Student_OffLine"), "", "status_student"},
        {false, true, QString::fromUtf8("老师不在教室中"), wait, "status_teacher"},
        {false, false, QString::fromUtf8("不在教室中"), "", "status_student"},
    };
    for (const Case& c : cases) {
        // Prints both flags on failure, viewer first: "truefalse" is a teacher looking at a
        // student's tile.
        SCOPED_TRACE(testing::Message() << c.viewerIsTeacher << c.tileIsTeacher);
        PanelTestKit::Role viewer(c.viewerIsTeacher);
        ZQMPlaceholderView view(c.tileIsTeacher, viewer, 0.67);
        view.resize(168, 126);
        EXPECT_EQ(view.labTitle()->text(), c.title);
        EXPECT_EQ(view.labSubtitle()->text(), c.subtitle);
        EXPECT_TRUE(samePicture(view.imgPlaceholder(), c.picture));
        // 12 x 0.67 cut to whole points.
        EXPECT_EQ(view.labTitle()->font().pixelSize(), 8);
        EXPECT_EQ(view.labSubtitle()->font().pixelSize(), 8);
        view.show();
        const QStringList problems = TestSupport::textFitProblems(&view);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    }
    // Guards the table above: if the lookup merely returned its key, the expected and the shown
    // title would still agree and the case would pass untranslated.
    EXPECT_FALSE(QString::fromUtf8("State_Student_OffLine") ==
                 ZQLocalize::localizeStates(teacher, "State_Student_OffLine"));
}

TEST(Placeholder, PictureAndLinesStackAboutTheCentre) {
    PanelTestKit::Role student(false);
    ZQMPlaceholderView view(true, student, 1);
    view.resize(300, 225);
    view.show();
    // The area is measured in the view, but the picture and the lines are measured inside the
    // area. That is why the picture's top is 0 and the subtitle's end is compared with the area's
    // height.
    const QRect area = view.viewBottom()->geometry();
    const QRect picture = view.imgPlaceholder()->geometry();
    const QRect title = view.labTitle()->geometry();
    const QRect subtitle = view.labSubtitle()->geometry();
    // The picture: 0.3 of the height, square, centred, at the area's top.
    EXPECT_NEAR(picture.height(), 67.5, 1);
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_NEAR(picture.center().x(), 150, 1);
    EXPECT_EQ(picture.top(), 0);
    // Lines 3 below each other, the last at the area's bottom.
    EXPECT_NEAR(title.top() - (picture.top() + picture.height()), 3, 1);
    // Top plus height is used because QRect::bottom() is one less than that, which would shift
    // each gap by a point.
    EXPECT_NEAR(subtitle.top() - (title.top() + title.height()), 3, 1);
    EXPECT_NEAR(subtitle.top() + subtitle.height(), area.height(), 1);
    // The area: the view's width, its centre 10 above the view's.
    EXPECT_EQ(area.width(), 300);
    // Half of 225 is 112.5, so the area's centre is expected at 102.5. The tolerance of 1 absorbs
    // rounding to whole points.
    EXPECT_NEAR(area.top() + area.height() / 2.0, 112.5 - 10, 1);
    EXPECT_EQ(view.grab().toImage().pixelColor(2, 2), QColor(60, 60, 93));

    // An empty seat keeps the picture where it was and hides the lines.
    view.hideTitleAndRefreshLayout();
    // isVisible() is false for any child of a window not yet shown, so this check has meaning only
    // because the view was shown earlier.
    EXPECT_FALSE(view.labTitle()->isVisible());
    EXPECT_FALSE(view.labSubtitle()->isVisible());
    EXPECT_EQ(view.imgPlaceholder()->geometry(), picture);
    TestSupport::saveGrab(&view, "placeholder_student_sees_teacher");
}

TEST(VolumeMeter, ColourTypes) {
    ZQMVolumeShowView meter;
    meter.resize(168, 126);
    meter.show();
    // The bar and the line share the bottom 2 points: 126 - 2 gives a top of 124, and after the
    // later resize 63 - 2 gives 61.
    EXPECT_EQ(meter.viewBottomBg()->geometry(), QRect(0, 124, 168, 2));
    EXPECT_EQ(meter.viewProgress()->geometry(), QRect(0, 124, 168, 2));
    // Before any type: a clear bar and the line at 0.
    EXPECT_EQ(meter.barColor().alpha(), 0);
    EXPECT_TRUE(meter.viewProgress()->isVisible());
    EXPECT_EQ(meter.viewProgress()->progress(), 0);
    meter.showVolumeControl(0.5f);
    // 0.5 has an exact float value, so it survives the change to double. A value such as 0.1f
    // would fail this comparison.
    EXPECT_DOUBLE_EQ(meter.viewProgress()->progress(), 0.5);

    struct Case {
        qint64 type;
        bool line;
        QColor bar;
    };
    // Type 1 comes first because the line is visible at the start: it has to disappear, and type 0
    // then has to bring it back. Beginning with 0 would not show that the type changes anything.
    for (const Case& c : {Case{1, false, QColor(Qt::red)}, Case{0, true, QColor(30, 30, 30, 204)},
                          Case{2, false, QColor(Qt::gray)}, Case{3, false, QColor(Qt::gray)}}) {
        SCOPED_TRACE(c.type);
        meter.changeVolumeColor(c.type);
        EXPECT_EQ(meter.viewProgress()->isVisible(), c.line);
        EXPECT_EQ(meter.barColor(), c.bar);
    }
    meter.resize(84, 63);
    EXPECT_EQ(meter.viewBottomBg()->geometry(), QRect(0, 61, 84, 2));
}

TEST(MediaTips, OneLineOnTheBanner) {
    for (const bool teacher : {true, false}) {
        SCOPED_TRACE(teacher);
        PanelTestKit::Role role(teacher);
        ZQMMediaTipsView tips(QRectF(203.45, 108, 320, 60), role);
        tips.show();
        // The fractional x of 203.45 ends up as the whole point 203.
        EXPECT_EQ(tips.geometry(), QRect(203, 108, 320, 60));
        EXPECT_EQ(tips.imgBG()->geometry(), tips.rect());
        EXPECT_TRUE(samePicture(tips.imgBG(), "img_math_teacher_tip_bg_left"));
        EXPECT_EQ(tips.labTips()->text(),
                  ZQLocalize::localizeTips(role, "Tips_Teacher_Close_CameraOrMicophone"));
        EXPECT_EQ(tips.labTips()->font().pixelSize(), 15);
        EXPECT_EQ(tips.labTips()->x(), 16);
        EXPECT_NEAR(tips.labTips()->geometry().center().y(), 30, 1);
        const QStringList problems = TestSupport::textFitProblems(&tips);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        if (teacher)
            TestSupport::saveGrab(&tips, "media_tips");
    }
}

// Types 1 and 2 each get a render widget, but hand the engine different things: type 1 a canvas
// record that refers to the widget, type 2 the widget itself. Types 0 and 7 stand for the rest,
// which get neither.
TEST(RenderHost, WhatTheEngineDrawsIntoByEngineType) {
    for (const quint64 type : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(type);
        ZQMVideoView host(42, QRectF(100, 100, 280, 160), type);
        EXPECT_EQ(host.geometry(), QRect(100, 100, 280, 160));
        switch (type) {
        case 1: {
            ASSERT_TRUE(host.canvas());
            // videoCanvas() is what varies by type, so it is compared with the object expected for
            // each one.
            EXPECT_EQ(host.videoCanvas(), host.canvas());
            EXPECT_EQ(host.canvas()->uid, 42u);
            EXPECT_EQ(host.canvas()->renderMode, ZQRtcVideoRenderTarget::Hidden);
            EXPECT_EQ(host.canvas()->view.object(), host.videoRenderView());
            break;
        }
        case 2:
            ASSERT_TRUE(host.videoRenderView());
            EXPECT_EQ(host.videoCanvas(), host.videoRenderView());
            EXPECT_FALSE(host.canvas());
            break;
        default:
            EXPECT_FALSE(host.videoRenderView());
            EXPECT_FALSE(host.videoCanvas());
            EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
            // Frame changes touch nothing.
            host.setFrame(QRectF(0, 0, 50, 40));
            host.setBounds(QRectF(0, 0, 10, 10));
            // The size is still that of setFrame: setBounds with 10 × 10 does not resize the host.
            EXPECT_EQ(host.geometry(), QRect(0, 0, 50, 40));
            // Goes on to the next type in the loop, skipping the render checks below. The break in
            // the other two cases leads into them.
            continue;
        }
        QWidget* render = host.videoRenderView();
        ASSERT_TRUE(render);
        EXPECT_EQ(host.findChildren<QWidget*>(), QList<QWidget*>{render});
        EXPECT_EQ(render->geometry(), QRect(0, 0, 280, 160));
        // At once, without a layout pass or a shown window.
        host.setFrame(QRectF(10, 20, 168, 126));
        EXPECT_EQ(render->geometry(), QRect(0, 0, 168, 126));
        host.setBounds(QRectF(4, 4, 100, 80));
        // The render widget takes the bounds as given, with the offset of 4.
        EXPECT_EQ(render->geometry(), QRect(4, 4, 100, 80));
        host.show();
        // Once shown, an ordinary resize makes the render widget fill the host again and replaces
        // the offset bounds.
        host.resize(336, 252);
        EXPECT_EQ(render->geometry(), QRect(0, 0, 336, 252));
    }
}

// For type 1 videoCanvas() is the canvas itself, so after clear() both accessors have to be null.
TEST(RenderHost, ClearDetachesTheAgoraCanvas) {
    ZQMVideoView host(7, QRectF(0, 0, 280, 160), 1);
    ASSERT_TRUE(host.canvas());
    host.clear();
    EXPECT_FALSE(host.canvas());
    EXPECT_FALSE(host.videoCanvas());
    // A plain host has nothing to clear.
    ZQMVideoView plain;
    // clear() has to cope with a host that was built without an engine type and never had a
    // canvas.
    plain.clear();
    EXPECT_FALSE(plain.videoCanvas());
}

} // namespace
