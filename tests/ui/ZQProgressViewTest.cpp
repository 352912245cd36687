/*
 * Renders a progress bar over a white parent and checks single pixels: the tint may appear only in
 * the bottom two rows and only over the filled fraction. Progress above 1 fills the full width and
 * no more.
 */
#include "ui/ZQProgressView.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ZQProgressViewTest, DrawsOnlyTheFraction) {
    QWidget parent;
    parent.setStyleSheet("background: white");
    parent.setAutoFillBackground(true);
    parent.resize(200, 10);
    auto* view = new ZQProgressView(&parent);
    view->setGeometry(0, 0, 200, 10);

    const QColor defaultBlue(59, 130, 255);
    struct Case {
        qreal progress;
        QColor colour;
        // Last filled column: 0.25 of 200 px fills columns 0 to 49, and the probes at 49 and 50
        // sit on both sides of that edge.
        int lastDrawn; // -1: nothing drawn
    };
    const Case cases[] = {
        {0, defaultBlue, -1},  {0.25, defaultBlue, 49}, {0.5, defaultBlue, 99},
        {1, defaultBlue, 199}, {1.5, defaultBlue, 199}, {0.5, QColor(Qt::red), 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        view->setProgressTintColor(c.colour);
        view->setProgress(c.progress);
        const QImage image = parent.grab().toImage();
        for (int x : {0, 49, 50, 99, 100, 199}) {
            const bool drawn = x <= c.lastDrawn;
            EXPECT_EQ(image.pixelColor(x, 9) == c.colour, drawn) << "x " << x;
            EXPECT_EQ(image.pixelColor(x, 8) == c.colour, drawn) << "x " << x;
            EXPECT_NE(image.pixelColor(x, 7), c.colour) << "x " << x; // 2 px on the bottom edge only
        }
    }

    // The last case filled only half the bar, yet this is the full width of the view.
    EXPECT_EQ(view->latestWidth(), 200);
    view->resize(100, 10);
    view->setProgress(1);
    const QImage image = parent.grab().toImage();
    EXPECT_EQ(view->latestWidth(), 100);
    EXPECT_EQ(image.pixelColor(99, 9), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(100, 9), QColor(Qt::red));
}
