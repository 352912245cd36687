// The render view of a web-classroom participant: its subviews and canvas per
// engine, the background image it paints, its rounded corners, the frames it
// takes and refuses, and the drag, on its own and laid over a real browser
// view at the frame of an element of the page.
#include "media/video/ZQVideoView.h"
#include "TestSupport.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "ui/ZQControlHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <limits>

namespace {

// What the delegate heard, as "began x,y" etc. in window coordinates.
class RecordingDelegate : public QObject, public ZQVideoRenderViewDelegate {
public:
    void videoViewTouchesBeganPoint(ZQVideoView*, const QPointF& p) override { note("began", p); }
    void videoViewTouchesMovePoint(ZQVideoView*, const QPointF& p) override { note("move", p); }
    void videoViewTouchesEndPoint(ZQVideoView*, const QPointF& p) override { note("end", p); }
    QStringList heard;

private:
    void note(const char* what, const QPointF& p) {
        heard << QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(p.x()).arg(p.y());
    }
};

// A parent that notes the mouse presses its children leave to it.
class Superview : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// Sends a mouse event to the view at a point given in its window's coordinates.
void mouse(ZQVideoView* view, QEvent::Type type, const QPointF& windowPoint) {
    const QPointF local = view->mapFrom(view->window(), windowPoint);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, view->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void drag(ZQVideoView* view, const QList<QPointF>& windowPoints) {
    mouse(view, QEvent::MouseButtonPress, windowPoints.first());
    for (qsizetype i = 1; i < windowPoints.size(); ++i)
        mouse(view, QEvent::MouseMove, windowPoints[i]);
    mouse(view, QEvent::MouseButtonRelease, windowPoints.last());
}

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int indexAmongChildren(const QWidget* parent, const QWidget* child) {
    return int(parent->children().indexOf(const_cast<QWidget*>(child)));
}

} // namespace

TEST(VideoView, EachEngineGetsItsCanvasAndTheBackgroundStartsHidden) {
    const struct {
        const char* name;
        qint64 type;
        bool hasRender;
        bool agoraCanvas;
    } cases[] = {
        {"Agora", ZQVideoView::Agora, true, true},
        {"Tencent", ZQVideoView::Tencent, true, false},
        {"no engine", 0, false, false},
        {"an unknown engine", 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        ZQVideoView view(77, QRectF(10, 20, 160, 120), c.type, &parent);
        EXPECT_EQ(view.uid(), 77u);
        EXPECT_EQ(view.geometry(), QRect(10, 20, 160, 120));
        EXPECT_EQ(view.cornerRadius(), 10);
        EXPECT_FALSE(view.isMoved());

        ASSERT_TRUE(view.bgImageView());
        EXPECT_TRUE(view.bgImageView()->isHidden());
        EXPECT_FALSE(view.bgImageView()->pixmap().isNull());
        EXPECT_TRUE(view.bgImageView()->hasScaledContents());
        EXPECT_EQ(view.bgImageView()->geometry(), QRect(0, 0, 160, 120));

        EXPECT_EQ(bool(view.videoRenderView()), c.hasRender);
        if (c.hasRender) {
            EXPECT_FALSE(view.videoRenderView()->isHidden());
            EXPECT_EQ(view.videoRenderView()->geometry(), QRect(0, 0, 160, 120));
            // Above the background image.
            EXPECT_GT(indexAmongChildren(&view, view.videoRenderView()),
                      indexAmongChildren(&view, view.bgImageView()));
        }
        if (c.agoraCanvas) {
            ASSERT_TRUE(view.canvas());
            EXPECT_EQ(view.videoCanvas(), view.canvas());
            EXPECT_EQ(view.canvas()->uid, 77u);
            EXPECT_EQ(view.canvas()->view.object(), view.videoRenderView());
            EXPECT_EQ(view.canvas()->renderMode, ZQRtcVideoRenderTarget::Hidden);
            EXPECT_FALSE(view.glView());
            view.clear();
            EXPECT_FALSE(view.canvas());
            EXPECT_FALSE(view.videoCanvas());
        } else {
            EXPECT_FALSE(view.canvas());
            EXPECT_EQ(view.glView(), view.videoRenderView());
            EXPECT_EQ(view.videoCanvas(), view.videoRenderView());
        }
    }
}

TEST(VideoView, TheBackgroundTakesThePlaceOfTheVideoAndBothFillTheView) {
    QWidget parent;
    ZQVideoView view(7, QRectF(0, 0, 160, 120), ZQVideoView::Agora, &parent);
    view.showVideoBgView(true);
    EXPECT_FALSE(view.bgImageView()->isHidden());
    EXPECT_TRUE(view.videoRenderView()->isHidden());
    view.showVideoBgView(false);
    EXPECT_TRUE(view.bgImageView()->isHidden());
    EXPECT_FALSE(view.videoRenderView()->isHidden());

    // Resizing by any way keeps both subviews at the full bounds.
    parent.show();
    view.setFrame(QRectF(30, 40, 320, 180));
    EXPECT_EQ(view.bgImageView()->geometry(), QRect(0, 0, 320, 180));
    EXPECT_EQ(view.videoRenderView()->geometry(), QRect(0, 0, 320, 180));
    view.resize(90, 60);
    EXPECT_EQ(view.bgImageView()->geometry(), QRect(0, 0, 90, 60));
    EXPECT_EQ(view.videoRenderView()->geometry(), QRect(0, 0, 90, 60));
}

TEST(VideoView, TheBackgroundImagePaints) {
    const QImage art =
        Math::imageByName(QLatin1String(ZQVideoView::BackgroundImageName), ZQBundle::framework()).toImage();
    ASSERT_FALSE(art.isNull());
    QWidget parent;
    parent.resize(400, 300);
    // Twice the art's size: the image is scaled, so the art's points land at twice their place.
    ZQVideoView view(7, QRectF(0, 0, 2 * art.width(), 2 * art.height()), ZQVideoView::Tencent, &parent);
    parent.show();

    const QPoint figure(art.width() / 2, 95); // the head of the figure
    const QPoint field(art.width() / 2, 12);  // the field above it
    ASSERT_FALSE(near(art.pixelColor(figure), art.pixelColor(field)));
    const QImage videoShown = view.grab().toImage();
    view.showVideoBgView(true);
    const QImage backgroundShown = view.grab().toImage();

    EXPECT_TRUE(near(backgroundShown.pixelColor(figure * 2), art.pixelColor(figure)))
        << backgroundShown.pixelColor(figure * 2).name().toStdString();
    EXPECT_TRUE(near(backgroundShown.pixelColor(field * 2), art.pixelColor(field)))
        << backgroundShown.pixelColor(field * 2).name().toStdString();
    EXPECT_FALSE(near(videoShown.pixelColor(figure * 2), art.pixelColor(figure)));
}

TEST(VideoView, CornersAreRoundedByTheRadius) {
    const struct {
        qreal radius;
        QPoint point;
        bool inside;
    } cases[] = {
        {10, {0, 0}, false}, {10, {2, 2}, false}, {10, {10, 1}, true},    {10, {80, 60}, true},
        {4, {0, 0}, false},  {4, {2, 2}, true},   {4, {159, 119}, false}, {4, {157, 117}, true},
    };
    QWidget parent;
    ZQVideoView view(7, QRectF(0, 0, 160, 120), ZQVideoView::Agora, &parent);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "radius " << c.radius << " at " << c.point.x() << "," << c.point.y());
        view.setCornerRadius(c.radius);
        EXPECT_EQ(view.mask().contains(c.point), c.inside);
    }
    // The mask follows a new size.
    parent.show();
    view.setCornerRadius(10);
    view.resize(40, 30);
    EXPECT_TRUE(view.mask().contains(QPoint(20, 15)));
    EXPECT_FALSE(view.mask().contains(QPoint(39, 29)));
}

TEST(VideoView, FramesThatAreNoPlaceAreNotApplied) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QRectF frame;
        bool applied;
    } cases[] = {
        {"a frame", {12, 34, 200, 150}, true},
        {"an empty frame", {5, 6, 0, 0}, true},
        {"partly outside the parent", {-50, -40, 200, 150}, true},
        {"x not a number", {nan, 34, 200, 150}, false},
        {"width not a number", {12, 34, nan, 150}, false},
        {"y infinite", {12, -inf, 200, 150}, false},
        {"height infinite", {12, 34, 200, inf}, false},
        {"negative width", {12, 34, -1, 150}, false},
        {"negative height", {12, 34, 200, -0.5}, false},
        {"beyond a widget's coordinates", {1e12, 34, 200, 150}, false},
        {"beyond a widget's size", {12, 34, 200, 1e10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        ZQVideoView view(7, QRectF(1, 2, 30, 40), ZQVideoView::Agora, &parent);
        EXPECT_EQ(view.setFrame(c.frame), c.applied);
        EXPECT_EQ(view.geometry(), c.applied ? c.frame.toRect() : QRect(1, 2, 30, 40));
        EXPECT_EQ(view.webTouchesMoveRect(c.frame), c.applied);
    }
    QWidget parent;
    ZQVideoView refused(7, QRectF(nan, 0, 30, 40), ZQVideoView::Agora, &parent);
    EXPECT_EQ(refused.geometry(), QRect(0, 0, 0, 0)) << "empty, not a widget's default size";
}

TEST(VideoView, DraggingMovesTheViewAndTellsTheDelegate) {
    QWidget window;
    window.resize(800, 600);
    QWidget container(&window);
    container.setGeometry(100, 50, 600, 500); // the views' container inside the window
    auto* view = new ZQVideoView(7, QRectF(20, 30, 160, 120), ZQVideoView::Agora, &container);
    RecordingDelegate delegate;
    view->setZqDelegate(&delegate);
    view->setIsMoved(true);
    window.show();

    // Window points over the view: it lies at (120, 80) in the window.
    drag(view, {{150, 100}, {170, 90}, {60, 40}});
    EXPECT_EQ(delegate.heard, (QStringList{"began 150,100", "move 170,90", "move 60,40", "end 60,40"}));
    // Moved by the pointer's way, out of its container without bounds.
    EXPECT_EQ(view->geometry(), QRect(20 - 90, 30 - 60, 160, 120));
    EXPECT_EQ(view->lastMovePoint(), QPointF(60, 40));

    // A delegate that went away is skipped.
    {
        RecordingDelegate gone;
        view->setZqDelegate(&gone);
    }
    EXPECT_FALSE(view->zqDelegate());
    drag(view, {{60, 40}, {70, 45}});
    EXPECT_EQ(view->geometry(), QRect(-60, -25, 160, 120));
}

TEST(VideoView, WithoutDraggingTheMouseTakesItsUsualWay) {
    Superview container;
    container.resize(600, 500);
    auto* view = new ZQVideoView(7, QRectF(20, 30, 160, 120), ZQVideoView::Agora, &container);
    RecordingDelegate delegate;
    view->setZqDelegate(&delegate);
    container.show();

    drag(view, {{50, 50}, {90, 70}, {120, 100}});
    EXPECT_TRUE(delegate.heard.isEmpty());
    EXPECT_EQ(view->geometry(), QRect(20, 30, 160, 120));
    EXPECT_EQ(container.presses, 1); // the press went on to the parent
}

// The view over a real browser view, at the frame the page reports for an
// element: it covers the element, takes the mouse there, paints its
// background over the page and refuses frames that are no place.
TEST(VideoView, LiesOverTheBrowserAtThePagesFrame) {
    QWidget window;
    window.resize(800, 600);
    auto* browser = new QWebEngineView(&window);
    browser->setGeometry(0, 0, 800, 600);
    // The classroom page's container of video views, over the browser.
    auto* container = new QWidget(&window);
    container->setGeometry(browser->geometry());
    container->setAttribute(Qt::WA_NoSystemBackground);
    window.show();

    bool loaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    browser->setHtml(
        QStringLiteral("<html><body style='margin:0;background:#ffffff'>"
                       "<div id='seat' style='position:absolute;left:140px;top:90px;width:240px;height:180px;"
                       "background:#00ff00'></div></body></html>"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return loaded; }, 30000));
    QVariantList rect;
    browser->page()->runJavaScript(
        "(function(){var r=document.getElementById('seat').getBoundingClientRect();"
        "return [r.x,r.y,r.width,r.height];})()",
        [&](const QVariant& value) { rect = value.toList(); });
    ASSERT_TRUE(TestSupport::waitFor([&] { return rect.size() == 4; }, 30000));
    const QRectF pageFrame(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(), rect[3].toDouble());
    EXPECT_EQ(pageFrame, QRectF(140, 90, 240, 180));

    auto* view = new ZQVideoView(7, pageFrame, ZQVideoView::Agora, container);
    view->show();
    view->showVideoBgView(true);
    EXPECT_EQ(view->mapTo(&window, QPoint(0, 0)), browser->mapTo(&window, pageFrame.topLeft().toPoint()));
    EXPECT_EQ(view->size(), pageFrame.size().toSize());
    const QWidget* atSeat = window.childAt(pageFrame.center().toPoint());
    EXPECT_TRUE(atSeat == view || view->isAncestorOf(atSeat));

    // Over the page, the view shows its background where the element is.
    const QImage art =
        Math::imageByName(QLatin1String(ZQVideoView::BackgroundImageName), ZQBundle::framework()).toImage();
    const QImage shot = view->grab().toImage();
    const QPoint head(shot.width() / 2, shot.height() * 95 / art.height());
    EXPECT_TRUE(near(shot.pixelColor(head), art.pixelColor(art.width() / 2, 95)))
        << shot.pixelColor(head).name().toStdString();

    // The window as it shows: the page, the view over its element, and the
    // element's colour only in the view's rounded-off corners.
    const QPoint corner = pageFrame.topLeft().toPoint() + QPoint(1, 1);
    QImage screen;
    EXPECT_TRUE(TestSupport::waitFor(
        [&] {
            screen = window.grab().toImage();
            return screen.pixelColor(corner) == QColor(0, 255, 0);
        },
        15000))
        << screen.pixelColor(corner).name().toStdString();
    EXPECT_TRUE(near(screen.pixelColor(view->mapTo(&window, head)), art.pixelColor(art.width() / 2, 95)));
    EXPECT_EQ(screen.pixelColor(pageFrame.right() + 5, int(pageFrame.center().y())), QColor(Qt::white));

    // A frame that is no place leaves the view over the element.
    for (const QRectF& bad : {QRectF(qQNaN(), 0, 10, 10), QRectF(0, 0, -10, 10), QRectF(0, qInf(), 10, 10)})
        EXPECT_FALSE(view->setFrame(bad));
    EXPECT_EQ(view->geometry(), pageFrame.toRect());

    // The teacher drags it across the page.
    view->setIsMoved(true);
    drag(view, {{200, 150}, {260, 190}});
    EXPECT_EQ(view->geometry(), pageFrame.toRect().translated(60, 40));
}
