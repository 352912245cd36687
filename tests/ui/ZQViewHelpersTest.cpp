/*
 * Checks the frame accessors and the reordering and removal of child widgets. Frame translates
 * between Qt geometry, which counts down from the parent's top, and an origin that in an unflipped
 * parent counts up from the parent's bottom to the view's lower edge. A parent with the "flipped"
 * property, or no parent at all, keeps Qt's direction.
 */
#include "ui/ZQViewHelpers.h"
#include "TestSupport.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Qt keeps child widgets in stacking order, so the list runs from the lowest to the topmost.
// Children that are not widgets are skipped.
QList<QWidget*> stacking(QWidget* parent) {
    QList<QWidget*> order;
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            order.append(widget);
    return order;
}

} // namespace

TEST(FrameTest, UnflippedParentMeasuresFromTheBottom) {
    QWidget parent;
    parent.resize(200, 100);
    // Declared after the parent and so destroyed first, which keeps the parent from deleting a
    // widget on the stack.
    QWidget view(&parent);
    view.setGeometry(10, 20, 30, 40); // Qt: 20 from the top, so 40 from the bottom

    EXPECT_FALSE(Frame::isFlipped(&view));
    EXPECT_EQ(Frame::origin(&view), QPointF(10, 40));
    // Top is the smaller y here, equal to the origin, and bottom is origin plus height: 40 + 40 =
    // 80.
    EXPECT_EQ(Frame::top(&view), 40);
    EXPECT_EQ(Frame::bottom(&view), 80);
    EXPECT_EQ(Frame::right(&view), 40);

    Frame::setY(&view, 0); // on the parent's lower edge
    EXPECT_EQ(view.geometry(), QRect(10, 60, 30, 40));
    Frame::setHeight(&view, 50); // keeps the origin, so the Qt top moves up
    EXPECT_EQ(view.geometry(), QRect(10, 50, 30, 50));
    EXPECT_EQ(Frame::y(&view), 0);
    // Moves the view and keeps its height: the origin becomes 100 - 50 = 50, which puts the Qt top
    // at 100 - 50 - 50 = 0.
    Frame::setBottom(&view, 100);
    EXPECT_EQ(view.geometry(), QRect(10, 0, 30, 50));
    // The origin stays at 50 while the height shrinks to 10, so the Qt top becomes 100 - 50 - 10 =
    // 40.
    Frame::setSize(&view, QSizeF(20, 10));
    EXPECT_EQ(Frame::origin(&view), QPointF(10, 50));
    EXPECT_EQ(view.geometry(), QRect(10, 40, 20, 10));
}

TEST(FrameTest, FlippedParentAndTopLevelMeasureFromTheTop) {
    QWidget parent;
    parent.resize(200, 100);
    parent.setProperty("flipped", true);
    QWidget view(&parent);
    view.setGeometry(10, 20, 30, 40);
    QWidget topLevel;
    topLevel.setGeometry(5, 6, 7, 8);

    struct Case {
        QWidget* view;
        QPointF origin;
    };
    for (const Case& c : {Case{&view, {10, 20}}, Case{&topLevel, {5, 6}}}) {
        EXPECT_TRUE(Frame::isFlipped(c.view));
        EXPECT_EQ(Frame::origin(c.view), c.origin);
        EXPECT_EQ(Frame::bottom(c.view), c.origin.y() + c.view->height());
    }
    Frame::setTop(&view, 0);
    // The origin is the Qt top in a flipped parent, so the view grows downwards and its top stays
    // at 0.
    Frame::setHeight(&view, 60);
    EXPECT_EQ(view.geometry(), QRect(10, 0, 30, 60));
    Frame::setOrigin(&view, QPointF(1, 2));
    EXPECT_EQ(view.geometry(), QRect(1, 2, 30, 60));
}

TEST(FrameTest, HorizontalSettersKeepTheRest) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget view(&parent);
    view.setGeometry(0, 10, 30, 40);
    // Shifts the view instead of stretching it: 100 - 30 gives x 70.
    Frame::setRight(&view, 100);
    EXPECT_EQ(view.geometry(), QRect(70, 10, 30, 40));
    // Fractions are rounded to whole pixels: 50.4 becomes 50, and 2.6 below becomes 3.
    Frame::setWidth(&view, 50.4);
    EXPECT_EQ(view.geometry(), QRect(70, 10, 50, 40));
    Frame::setX(&view, 2.6);
    EXPECT_EQ(Frame::left(&view), 3);
}

TEST(ViewOrderTest, SendToBehindPutsTheViewDirectlyAboveTheSibling) {
    QWidget parent;
    auto* courseware = new QWidget(&parent);
    auto* a = new QWidget(&parent);
    auto* b = new QWidget(&parent);
    auto* tile = new QWidget(&parent);
    QWidget stranger;
    auto* strangerChild = new QWidget(&stranger);

    Math::zq_sendToBehindWithView(&parent, tile, courseware);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{courseware, tile, a, b}));

    // Nothing moves when either view is not a subview of the receiver.
    Math::zq_sendToBehindWithView(&parent, tile, strangerChild);
    Math::zq_sendToBehindWithView(&parent, strangerChild, courseware);
    Math::zq_sendToBehindWithView(&parent, tile, &stranger);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{courseware, tile, a, b}));
    EXPECT_EQ(strangerChild->parentWidget(), &stranger);

    Math::zq_sendToBehindWithView(&parent, courseware, b); // above the topmost
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{tile, a, b, courseware}));
    // Without a sibling the view goes to the top.
    Math::zq_sendToBehindWithView(&parent, tile, nullptr);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{a, b, courseware, tile}));
    Math::zq_bringToFrontWithView(&parent, a);
    Math::zq_bringToFrontWithView(&parent, strangerChild);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{b, courseware, tile, a}));
}

TEST(ViewOrderTest, RemoveAllSubviewsDetachesAndDestroysThem) {
    QWidget parent;
    // A QPointer turns null when its widget is destroyed, so the test can watch the deletion
    // without touching freed memory.
    QPointer<QWidget> first = new QWidget(&parent);
    QPointer<QWidget> second = new QWidget(&parent);
    new QWidget(first); // grandchildren go with their parent
    ZQ_Attach::removeAllSubviews(&parent);
    EXPECT_TRUE(stacking(&parent).isEmpty());
    // The children have left the parent by now, but their destruction may come later, so the test
    // waits for it.
    EXPECT_TRUE(TestSupport::waitFor([&] { return !first && !second; }));
}
