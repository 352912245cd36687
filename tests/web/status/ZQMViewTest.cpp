/*
 * Checks which mouse events a ZQMView stops and which go on to the widget it covers. Qt passes an
 * unaccepted mouse or context menu event to the parent, so a recording parent filled by the view
 * shows what got through.
 */
#include "web/status/ZQMView.h"
#include "ui/ZQViewHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ClickRecorder : public QWidget {
public:
    QList<Qt::MouseButton> presses;
    QList<Qt::MouseButton> releases;
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
    void mousePressEvent(QMouseEvent* event) override { presses << event->button(); }
    void mouseReleaseEvent(QMouseEvent* event) override { releases << event->button(); }
};

// The clicks the view keeps do not reach the view under it; the others do.
TEST(MView, KeepsLeftAndRightPressesAndTheLeftRelease) {
    ClickRecorder behind;
    behind.resize(200, 200);
    auto* view = new ZQMView(&behind);
    view->setGeometry(0, 0, 200, 200);
    EXPECT_TRUE(view->isFlipped());
    auto* child = new QWidget(view);
    child->setGeometry(10, 20, 30, 40);
    EXPECT_EQ(Frame::y(child), 20) << "y counts from the top";
    // Mouse events pass through this child, so it cannot take part in the click results.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(behind.presses.isEmpty());
    // The left click leaves no trace. Of the right click only the press is kept, so its release
    // arrives alone.
    EXPECT_EQ(behind.releases, QList<Qt::MouseButton>{Qt::RightButton});
    // The context menu event is sent directly to the view, so the check does not depend on the
    // platform making one from a right click.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(100, 100), view->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(view, &menu);
    EXPECT_EQ(behind.menus, 0) << "no context menu from the views under it";
    QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(100, 100));
    EXPECT_EQ(behind.presses, QList<Qt::MouseButton>{Qt::MiddleButton});
}

} // namespace
