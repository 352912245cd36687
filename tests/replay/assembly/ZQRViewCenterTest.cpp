/*
 * Checks how ZQRViewCenter builds a replay tile on the video area and keeps its parts in step when
 * the tile is moved, hidden, renamed, given cards or told of a failure. The fixture shows a real
 * window as the area and places tiles on it at Slot, and the tests read the area's direct children
 * to see what a tile put there. A whole tile places four views, a classmate's tile only its
 * container. Moves take effect through the event loop, so events are processed before a new frame
 * is read.
 */
#include "replay/assembly/ZQRViewCenter.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "replay/tiles/ZQRUserInfoView.h"
#include "replay/views/ZQRPanels.h"
#include "ui/ZQControlHelpers.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ZQMTileFrame::frame;

// The tile whose user has this uid is the viewer's own. The tests use uid 1 with role 1 for the
// teacher and uid 3 with role 2 for a classmate.
constexpr quint64 Owner = 2;
const QRectF Slot(100, 80, 240, 180);

ZQRJSBridgeUser user(quint64 uid, quint64 role, const char* name) {
    ZQRJSBridgeUser u;
    u.uid = uid;
    u.role = role;
    u.username = QString::fromUtf8(name);
    return u;
}

class ReplayTile : public ::testing::Test {
protected:
    // The area has to be on screen, because Qt calls a child visible only when its ancestors are
    // shown too.
    void SetUp() override {
        area.resize(1024, 688);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    // isOther selects the classmate form of the tile. The caller owns the result, and as a local
    // of the test body it goes before the area it sits on.
    std::unique_ptr<ZQRViewCenter> make(const ZQRJSBridgeUser& u, bool isOther, bool rill = false,
                                        bool low = false) {
        auto center = std::make_unique<ZQRViewCenter>(u, false, Owner,
                                                      ZQRViewCenter::Services{role, timers, 1.0, rill, low});
        center->setupView(&area, Slot, isOther);
        return center;
    }
    // The tile's views on the video area, lowest first.
    QList<QWidget*> stack() const { return area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

    PanelTestKit::Role role{false};
    ManualTimerSource timers;
    QWidget area;
};

TEST_F(ReplayTile, WholeTileStacksItsViewsAtThePagesFrame) {
    auto teacher = make(user(1, 1, "Ms Lee"), false);
    EXPECT_EQ(stack(), (QList<QWidget*>{teacher->viewPlaceholder(), teacher->viewStatus(),
                                        teacher->viewState(), teacher->viewAnimation()}));
    for (QWidget* view : stack())
        EXPECT_EQ(frame(view), Slot) << view->metaObject()->className();
    ZQRUserInfoView* strip = teacher->viewUser();
    EXPECT_EQ(strip->parentWidget(), teacher->viewStatus());
    // The strip is a child of the container, so its frame starts at 0,0 and not at the slot's
    // position on the area.
    EXPECT_EQ(frame(strip), QRectF(0, 0, 240, 180));
    // A teacher's strip has no star box, while a classmate's does.
    EXPECT_EQ(strip->starBox(), nullptr);
    EXPECT_EQ(strip->labName()->fullText(), "Ms Lee");
    EXPECT_EQ(teacher->viewStatus()->viewVideo(), teacher->renderView());
    EXPECT_EQ(teacher->originFrame(), Slot);
    // The strip follows the container when it is resized.
    teacher->viewStatus()->setFrame(QRectF(0, 0, 120, 90));
    EXPECT_EQ(frame(strip), QRectF(0, 0, 120, 90));
}

TEST_F(ReplayTile, AbsenceShowsThePlaceholderAndHidesTheStateIcons) {
    auto teacher = make(user(1, 1, "T"), false);
    // Set before the absence, so that the state is already there when the icons are hidden and is
    // not lost when they come back.
    teacher->refreshStateBy(0x01);
    teacher->refreshStatusBy(0x02);
    EXPECT_TRUE(teacher->viewPlaceholder()->isVisible());
    // isHidden asks for the widget's own flag, so the answer does not depend on whether its
    // parents are shown.
    EXPECT_TRUE(teacher->viewState()->stateContainer()->isHidden());
    teacher->refreshStatusBy(0);
    EXPECT_FALSE(teacher->viewPlaceholder()->isVisible());
    EXPECT_FALSE(teacher->viewState()->stateContainer()->isHidden());
}

// The limit is inclusive and works in both directions: an offset of 5 or -5 still counts as
// embedded, an offset of 6 does not.
TEST_F(ReplayTile, EmbeddedWithinFivePoints) {
    struct Case {
        QRectF container;
        bool embedded;
    };
    const Case cases[] = {
        {Slot, true},
        {Slot.translated(5, 0), true},
        {Slot.translated(0, -5), true},
        {Slot.translated(6, 0), false},
        {QRectF(600, 300, 240, 180), false},
    };
    auto teacher = make(user(1, 1, "T"), false);
    for (const Case& c : cases) {
        teacher->resetFrameTo(c.container, false);
        // The frame is set only once events run, so without this the checks would still see the
        // previous case.
        QCoreApplication::processEvents();
        EXPECT_EQ(teacher->videoFrame(), c.container);
        EXPECT_EQ(teacher->isEmbed(), c.embedded) << c.container.x() << "," << c.container.y();
    }
    // Unlike resetFrameTo, this puts the tile back at its slot at once; no events are processed
    // before the check.
    teacher->resetVideoFrame();
    EXPECT_EQ(teacher->videoFrame(), Slot);

    // Never given to setupView, so it has no place on the area to be embedded in.
    ZQRViewCenter unplaced(user(3, 2, "S"), false, Owner, {role, timers, 1.0});
    EXPECT_FALSE(unplaced.isEmbed());
}

TEST_F(ReplayTile, MoveIsAppliedAfterTheCurrentEvent) {
    auto teacher = make(user(1, 1, "T"), false);
    // The old frame must still be read right after the call; the new one appears when events are
    // processed.
    teacher->resetFrameTo(QRectF(500, 300, 240, 180), true);
    EXPECT_EQ(teacher->videoFrame(), Slot);
    QCoreApplication::processEvents();
    EXPECT_EQ(teacher->videoFrame(), QRectF(500, 300, 240, 180));
}

// The calls below would show the placeholder, the state icons and the animation on a whole tile.
// Here those views exist but are not placed, so only the strip inside the container may change.
TEST_F(ReplayTile, ClassmateIsTheContainerAlone) {
    auto classmate = make(user(3, 2, "Ann"), true);
    classmate->refreshStatusBy(0x02);
    classmate->refreshStateBy(0x07);
    classmate->cardFlipByURL(QUrl(), 12);
    classmate->showPen(Math::imageByName(QStringLiteral("brush_green"), ZQBundle::framework()));
    EXPECT_EQ(stack(), QList<QWidget*>{classmate->viewStatus()});
    for (QWidget* unplaced :
         {static_cast<QWidget*>(classmate->viewPlaceholder()), static_cast<QWidget*>(classmate->viewState()),
          static_cast<QWidget*>(classmate->viewAnimation())})
        EXPECT_FALSE(unplaced->isVisible()) << unplaced->metaObject()->className();
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(&area));
    // A widget without a parent becomes a window of its own when shown, so an unplaced view shown
    // by mistake would turn up in this list.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_TRUE(window == &area || !window->isVisible()) << window->metaObject()->className();
    ZQRUserInfoView* strip = classmate->viewUser();
    EXPECT_EQ(strip->countLabel()->text(), "12");
    EXPECT_EQ(strip->labName()->fullText(), "Ann");
    EXPECT_TRUE(strip->starBox()->isVisible());
    TestSupport::saveGrab(classmate->viewStatus(), QStringLiteral("replay-classmate-tile"));
}

TEST_F(ReplayTile, VisibilityNamesCardsAndFailure) {
    auto own = make(user(Owner, 2, "Me"), false);
    // Hiding must reach each view on the area, and showing must bring all of them back.
    own->changeVideoVisibililty(false);
    for (QWidget* view : stack())
        EXPECT_FALSE(view->isVisible()) << view->metaObject()->className();
    EXPECT_FALSE(own->viewUser()->isVisible());
    own->changeVideoVisibililty(true);
    for (QWidget* view : stack())
        EXPECT_TRUE(view->isVisible()) << view->metaObject()->className();

    own->updateUser(QStringLiteral("Renamed"));
    EXPECT_EQ(own->user().username, "Renamed");
    EXPECT_EQ(own->viewUser()->labName()->fullText(), "Renamed");
    // The state overlay carries a second strip, so a new name or card total has to reach both.
    auto* overlayStrip = dynamic_cast<ZQRUserInfoView*>(own->viewState()->viewUser());
    ASSERT_TRUE(overlayStrip);
    EXPECT_EQ(overlayStrip->labName()->fullText(), "Renamed");

    // A card type without a picture still shows the total.
    own->cardFlipByURL(QUrl(), 8);
    EXPECT_EQ(own->viewUser()->countLabel()->text(), "8");
    EXPECT_EQ(overlayStrip->countLabel()->text(), "8");
    EXPECT_TRUE(own->viewAnimation()->isVisible());

    // Watches the render view, which the failure view replaces, to prove that it is really
    // deleted.
    QPointer<QWidget> render = own->renderView();
    own->playerInFailure();
    EXPECT_TRUE(qobject_cast<ZQRPlayerFailureView*>(own->viewStatus()->viewVideo()));
    EXPECT_TRUE(own->viewUser()->isVisible());
    // Deferred deletions are sent explicitly, because processEvents alone may leave them pending
    // outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(render.isNull());
    TestSupport::saveGrab(&area, QStringLiteral("replay-own-tile-failed"));
}

// The rill flag decides whether a classmate gets a substitute view, and low only chooses which
// one, so low without rill changes nothing. The teacher's tile and the own tile keep the plain
// view even with both flags set.
TEST_F(ReplayTile, LimitedDeviceShowsStandInsForClassmatesOnly) {
    struct Case {
        const char* name;
        quint64 uid;
        quint64 role;
        bool rill;
        bool low;
        // The exact class name is compared, so "QWidget" stands for the plain render view and not
        // for a class derived from it.
        const char* renderClass;
    };
    const Case cases[] = {
        {"classmate, weak device", 3, 2, true, true, "ZQRDeviceLimitView"},
        {"classmate, limited device", 3, 2, true, false, "ZQRPortraitView"},
        {"classmate, ordinary device", 3, 2, false, true, "QWidget"},
        {"own tile", Owner, 2, true, true, "QWidget"},
        {"teacher", 1, 1, true, true, "QWidget"},
    };
    for (const Case& c : cases) {
        // Built without setupView, so the view must already be chosen in the constructor.
        ZQRViewCenter center(user(c.uid, c.role, "x"), false, Owner, {role, timers, 1.0, c.rill, c.low});
        EXPECT_STREQ(center.renderView()->metaObject()->className(), c.renderClass) << c.name;
    }
}

TEST_F(ReplayTile, CleanTakesTheTileOffTheArea) {
    {
        auto teacher = make(user(1, 1, "T"), false);
        EXPECT_EQ(stack().size(), 4);
    }
    // No events are processed after the block, so the destructor itself has to take the four views
    // off the area.
    EXPECT_TRUE(stack().isEmpty());
}

} // namespace
