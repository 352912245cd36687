// Whole tiles, stacked as the window stacks them, for each viewing role and
// from the smallest tile the classroom layouts make to the largest: every
// text fits its frame, and pictures of them are kept for a person to look at.
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TextFit.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/cards/ZQMStarView.h"
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TileSize {
    const char* name;
    // The slot's height is 0.75 of this, so a width of 168 gives a tile 168 × 126.
    qreal width;
    // The classroom's screen ratio (window width ÷ 1920) that goes with it.
    qreal screenRadio;
    // Pictures are saved for the widths 84 and 168 alone; the text check runs whatever this says.
    bool grab;
};

// The narrowest slot the layouts make: the seven tiles of a student's column
// in a window 1280 × 720 are about 113 × 85. A moved tile may be as large as
// the active region, 1180 wide in a window 1920 wide. 84 is half the width
// the tile views are drawn for.
const TileSize Sizes[] = {{"84", 84, 0.67, true},
                          {"smallest", 112, 0.67, false},
                          {"168", 168, 0.67, true},
                          {"slot", 215, 0.67, false},
                          {"on stage", 1180, 1.0, false}};

// Viewing roles: tile user, participant role, logged-in user, teacher.
struct ViewingRole {
    const char* name;
    quint64 userId;
    quint64 role;
    quint64 ownerId;
    bool isTeacher;
};
// isTeacher describes the viewer and role describes the tile, so they can disagree: "TS" is a role
// 2 tile seen by a teacher, "ST" a role 1 tile seen by a student. userId equals ownerId where
// people see their own tile, as in "Teacher" and "Student".
const ViewingRole Roles[] = {
    {"Teacher", 1, 1, 1, true},  {"TS", 2, 2, 1, true},  {"ST", 1, 1, 2, false},
    {"Student", 2, 2, 2, false}, {"SS", 3, 2, 2, false},
};

// What a camera shows, for the pictures.
class VideoStandIn : public QWidget {
protected:
    // Everything is a fraction of the widget's size, so the picture scales with the tile: at 168 ×
    // 126 the ellipse is centred at (84, 56.7) with radii of about 27 and 30.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(214, 174, 140));
        gradient.setColorAt(1, QColor(92, 120, 150));
        painter.fillRect(rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 222, 196));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(width() / 2.0, height() * 0.45), width() * 0.16, height() * 0.24);
    }
};

QPixmap pen() {
    QPixmap image(40, 40);
    // A new QPixmap holds undefined pixels, so it is cleared before drawing. The ellipse spans 3
    // to 37 and half of the 3-wide outline lies outside it, which ends at 38.5 and so stays within
    // the 40.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 120, 80));
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRectF(3, 3, 34, 34));
    return image;
}

// One tile in a parent of its own, stacked as the window stacks it.
struct Tile {
    // Creation order is stacking order, since Qt puts a later sibling on top: container, state
    // overlay, command overlay, card. The strip belongs to the container and moves with it.
    // Reordering these blocks changes which view covers which.
    Tile(const ViewingRole& r, const TileSize& size, const ZQRoleSource& viewer, ZQTimerSource& timers,
         QWidget* window) {
        parent = new QWidget(window);
        parent->setProperty("flipped", true);
        // A plain child widget paints no background unless this is set, and it then takes the
        // palette's Window colour, so the two settings work as a pair.
        parent->setAutoFillBackground(true);
        QPalette palette = parent->palette();
        palette.setColor(QPalette::Window, QColor(30, 32, 52));
        parent->setPalette(palette);
        // A margin of 8 surrounds the slot. For a width of 168 the slot ends at (176, 134) and the
        // parent becomes 184 × 142.
        const QRectF slot(8, 8, size.width, size.width * 0.75);
        parent->setGeometry(0, 0, int(slot.right()) + 8, int(slot.bottom()) + 8);
        container = ZQMContainerFactory::containerWithUser(r.userId, r.role, r.ownerId, r.isTeacher,
                                                           {viewer, size.screenRadio}, parent);
        container->configureVideo(new VideoStandIn);
        strip = new ZQMUserInfoView(container);
        if (r.role != 1)
            strip->configureStar();
        container->setFrame(slot);
        ZQMTileFrame::setFrame(strip, QRectF(QPointF(), slot.size()));
        state = ZQMStateView::viewWithUser(r.userId, r.role, r.ownerId, r.isTeacher, nullptr,
                                           {viewer, timers}, parent);
        ZQMTileFrame::setFrame(state, slot);
        command = ZQMCommandView::viewWithUser(r.userId, r.role, r.ownerId, r.isTeacher, nullptr,
                                               {viewer, timers}, parent);
        ZQMTileFrame::setFrame(command, slot);
        card = new ZQCardAnimation(timers, parent);
        ZQMTileFrame::setFrame(card, slot);
        // These names have 31 and 28 characters, a hard case for the narrow tiles.
        const QString name = r.role == 1 ? QStringLiteral("Ms. Alexandra Konstantinopoulou")
                                         : QStringLiteral("Lily Zhang-Konstantinopoulou");
        // The cast gives both list elements one type, which a braced list in a range-for needs.
        // The container's strip and the state overlay's strip then get the same content.
        for (ZQMUserInfoProtocol* view : {static_cast<ZQMUserInfoProtocol*>(strip), state->viewUser()}) {
            view->showName(name);
            view->showPen(pen());
            view->starArrival(1234);
        }
        state->viewUser()->refreshStageCount(12);
        // Of the five viewing roles only "TS" meets both conditions.
        if (r.isTeacher && r.role == 2)
            state->viewUser()->showStageCount();
        state->refreshStateBy(r.role == 1 ? 0x6D : 0x0D);
        state->refreshCommandBy(0x2E);
        command->refreshCommandBy(0x2A);
        // A child added to a window that is already visible stays hidden until it is shown.
        // Showing the parent also shows the children that were not hidden explicitly.
        parent->show();
    }
    // Qt deletes the children with their parent, so the other pointers need no delete of their
    // own. It also takes the tile out of the shared window before the next one is built.
    ~Tile() { delete parent; }

    QWidget* parent;
    ZQMVideoContainer* container;
    ZQMUserInfoView* strip;
    ZQMStateView* state;
    ZQMCommandView* command;
    ZQCardAnimation* card;
};

class TileTextFit : public ::testing::Test {
protected:
    // The largest tile, 1180 wide, needs a parent of 1196 × 901, which this window holds. If the
    // window is never exposed, the fatal assertion keeps the test body from running.
    void SetUp() override {
        window.resize(1300, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A failure here does not stop the test, so one run reports the problems of every size, role
    // and situation.
    void expectFits(QWidget* view, const QString& what) {
        const QStringList problems = TestSupport::textFitProblems(view);
        EXPECT_TRUE(problems.isEmpty())
            << qPrintable(what) << ": " << qPrintable(problems.join(QLatin1Char('\n')));
    }

    // Declared before the window so that it is destroyed after it: the widgets that were handed
    // this timer source are gone first.
    ManualTimerSource timers;
    QWidget window;
};

// Builds a new tile for each of the 25 pairs of size and role, then takes it through its
// situations in turn. Each step has to undo what the one before it showed, or the next check would
// see both.
TEST_F(TileTextFit, WholeTilesOfEveryRole) {
    for (const TileSize& size : Sizes) {
        for (const ViewingRole& r : Roles) {
            PanelTestKit::Role viewer(r.isTeacher);
            Tile tile(r, size, viewer, timers, &window);
            // The same three parts name the failure message and the picture, for example
            // "tile-TS-168-icons".
            const auto check = [&](const char* situation) {
                const QString what =
                    QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(r.name), QLatin1String(size.name), QLatin1String(situation));
                expectFits(tile.parent, what);
                if (size.grab)
                    TestSupport::saveGrab(
                        tile.parent,
                        QStringLiteral("tile-%1-%2-%3")
                            .arg(QLatin1String(r.name), QLatin1String(size.name), QLatin1String(situation)));
            };
            // In its slot with the pointer away: the icons.
            tile.state->hideCommand();
            check("icons");
            // The pointer over it: the command overlay.
            tile.state->setHidden(true);
            tile.command->setHidden(false);
            check("pointer-over");
            // Moved out of its slot: its own strip and the state overlay's bar.
            tile.command->setHidden(true);
            // Reverses the two setHidden calls of the pointer-over step before the bar is asked
            // for.
            tile.state->setHidden(false);
            tile.state->showCommand();
            check("moved-out");
            tile.state->hideCommand();
            // The status cards of the role.
            for (const QString& card : tile.container->status().keys()) {
                // The status map is keyed by numbers written as text, so each key is turned back
                // into the number that refreshStatusBy takes.
                tile.container->refreshStatusBy(card.toULongLong());
                check(qPrintable(QStringLiteral("status-") + card));
            }
            // The loop leaves its last status in force, so it is set back to 0 before the reward
            // card is checked.
            tile.container->refreshStatusBy(0);
            tile.card->showAnimationBy(QUrl(QStringLiteral("qrc:/tandeo/images/card_positive.apng")));
            // The card was built with this timer source, so the test moves its time on by hand
            // instead of waiting.
            timers.advance(1000);
            check("reward-card");
            tile.card->stopAniAndHidden();
            // Delivers the events still queued while the tile exists; it is deleted at the end of
            // this pass.
            QCoreApplication::processEvents();
        }
    }
}

// The slots are 0 × 0 and 10000 × 7500, with every flag set at once. No text is checked here, only
// that the calls get through and the sizes stay in bounds.
TEST_F(TileTextFit, EmptyAndHugeTilesHoldTogether) {
    for (const qreal width : {0.0, 10000.0}) {
        for (const ViewingRole& r : Roles) {
            PanelTestKit::Role viewer(r.isTeacher);
            Tile tile(r, {"extreme", width, 1.0, false}, viewer, timers, &window);
            const quint64 all = ~quint64(0);
            tile.state->refreshStateBy(all);
            tile.state->refreshCommandBy(all);
            tile.state->btnAllStageEnable(false);
            tile.state->showCommand();
            tile.command->refreshCommandBy(all);
            tile.command->setHidden(false);
            tile.container->refreshStatusBy(all);
            tile.card->showAnimationBy(QUrl());
            // The views are drawn for a width of 168, so an unlimited ratio at 10000 would be
            // about 59. It has to stop at 1.
            EXPECT_LE(tile.state->radio(), 1) << r.name << " " << width;
            EXPECT_LE(tile.strip->radio(), 1) << r.name << " " << width;
            EXPECT_EQ(tile.command->width(), int(width)) << r.name;
        }
    }
}

TEST_F(TileTextFit, BarsAndTheStarCounter) {
    PanelTestKit::Role teacher(true);
    for (const TileSize& size : Sizes) {
        auto* teacherBar = new ZQTeacherOperationView(teacher, &window);
        // The height follows from the width, so the bar is asked for the height that suits each
        // size.
        ZQMTileFrame::setFrame(teacherBar, QRectF(0, 0, size.width, teacherBar->fittingHeight(size.width)));
        teacherBar->show();
        expectFits(teacherBar, QStringLiteral("teacher bar ") + QLatin1String(size.name));
        // The window outlives the loop, so without this delete the bars of earlier sizes would
        // pile up in it.
        delete teacherBar;
        auto* studentBar = new ZQStudentOperationView(teacher, &window);
        ZQMTileFrame::setFrame(studentBar, QRectF(0, 0, size.width, studentBar->fittingHeight(size.width)));
        studentBar->show();
        expectFits(studentBar, QStringLiteral("student bar ") + QLatin1String(size.name));
        delete studentBar;
    }
    // Not deleted here: the window owns it and takes it along when the fixture ends.
    auto* star = new ZQMStarView(&window);
    star->setGeometry(10, 10, 80, 34);
    star->show();
    // Set after show(), so the six digits have to fit a view that is already laid out at 80 × 34.
    star->setCount(123456);
    expectFits(star, QStringLiteral("star view"));
    TestSupport::saveGrab(star, QStringLiteral("star-view-123456"));
}

} // namespace
