#include "web/status/ZQNSView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(NSView, FillsWithItsColourAndRedrawsOnlyForANewOne) {
    ZQNSView view;
    view.resize(40, 30);
    view.setBackgroundColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(view.grab().toImage().pixelColor(20, 15), QColor(0x12, 0x34, 0x56));

    PaintCounter counter;
    view.installEventFilter(&counter);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The first paints end once every update asked for has been handed out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    counter.paints = 0;
    view.setBackgroundColor(QColor(0x12, 0x34, 0x56));
    // No update was asked for: handing out those pending paints nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_EQ(counter.paints, 0);
    view.setBackgroundColor(Qt::red);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

} // namespace
