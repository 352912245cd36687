/*
 * Checks the widget helpers on real widgets, through geometry, child order, sent events and
 * grabbed pixels. The frame tests set a Qt geometry and read it back in coordinates that start at
 * the parent's lower edge unless the parent is flipped. The order tests read the stacking from the
 * parent's child list. The button tests share a window that must be active before hover has an
 * effect, and they send enter and leave events straight to the button. Destruction and animation
 * are polled for with a helper that waits.
 */
#include "TestSupport.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"
#include "ui/ZQProgressView.h"
#include "ui/ZQViewHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt keeps child widgets in stacking order and reorders this list when one is raised or lowered,
// so the last entry is the topmost. Children that are not widgets are skipped.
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
    QWidget view(&parent);
    view.setGeometry(10, 20, 30, 40); // Qt: 20 from the top, so 40 from the bottom

    EXPECT_FALSE(Frame::isFlipped(&view));
    // y is the parent's height minus the lower Qt edge: 100 - (20 + 40) = 40. top is that y and
    // bottom is y + height = 80, so top names the edge that is lower on the screen.
    EXPECT_EQ(Frame::origin(&view), QPointF(10, 40));
    EXPECT_EQ(Frame::top(&view), 40);
    EXPECT_EQ(Frame::bottom(&view), 80);
    EXPECT_EQ(Frame::right(&view), 40);

    // The Qt top is 100 - y - height, here 100 - 0 - 40 = 60.
    Frame::setY(&view, 0); // on the parent's lower edge
    EXPECT_EQ(view.geometry(), QRect(10, 60, 30, 40));
    Frame::setHeight(&view, 50); // keeps the origin, so the Qt top moves up
    EXPECT_EQ(view.geometry(), QRect(10, 50, 30, 50));
    EXPECT_EQ(Frame::y(&view), 0);
    // A bottom of 100 with height 50 sets y to 50, which puts the Qt top at 100 - 50 - 50 = 0.
    Frame::setBottom(&view, 100);
    EXPECT_EQ(view.geometry(), QRect(10, 0, 30, 50));
    // The origin (10, 50) stays while the height falls to 10, so the Qt top becomes 100 - 50 - 10
    // = 40.
    Frame::setSize(&view, QSizeF(20, 10));
    EXPECT_EQ(Frame::origin(&view), QPointF(10, 50));
    EXPECT_EQ(view.geometry(), QRect(10, 40, 20, 10));
}

// The dynamic property "flipped" on the parent switches the axis, and a view with no parent counts
// as flipped too. The values then match Qt's own: bottom is 20 + 40 = 60, the lower edge on the
// screen.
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
    // Growing from a fixed origin moves the lower edge here; the Qt top stays 0, unlike under an
    // unflipped parent.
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
    // Moves the view and keeps its width: x = 100 - 30 = 70.
    Frame::setRight(&view, 100);
    EXPECT_EQ(view.geometry(), QRect(70, 10, 30, 40));
    Frame::setWidth(&view, 50.4);
    EXPECT_EQ(view.geometry(), QRect(70, 10, 50, 40));
    // Fractions are rounded to whole pixels: 2.6 gives 3, where cutting off would give 2.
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

    // The arguments are the receiver, the view to move and the sibling it goes above. Children
    // start in order of creation, so tile begins on top and drops to second place.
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
    // Without a sibling the view goes to the very front.
    Math::zq_sendToBehindWithView(&parent, tile, nullptr);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{a, b, courseware, tile}));
    Math::zq_bringToFrontWithView(&parent, a);
    Math::zq_bringToFrontWithView(&parent, strangerChild);
    EXPECT_EQ(stacking(&parent), (QList<QWidget*>{b, courseware, tile, a}));
}

TEST(ViewOrderTest, RemoveAllSubviewsDetachesAndDestroysThem) {
    QWidget parent;
    QPointer<QWidget> first = new QWidget(&parent);
    QPointer<QWidget> second = new QWidget(&parent);
    new QWidget(first); // grandchildren go with their parent
    ZQ_Attach::removeAllSubviews(&parent);
    EXPECT_TRUE(stacking(&parent).isEmpty());
    // Destruction may come after the call has returned, so the test waits for both QPointers to
    // turn null.
    EXPECT_TRUE(TestSupport::waitFor([&] { return !first && !second; }));
}

TEST(FactoryTest, LabelsShowPlainTextAndStarsForNone) {
    std::unique_ptr<QLabel> none(Math::labelWithString(QString()));
    EXPECT_EQ(none->text(), "");
    EXPECT_FALSE(none->autoFillBackground());
    EXPECT_EQ(none->textInteractionFlags(), Qt::NoTextInteraction);

    std::unique_ptr<QLabel> label(Math::labelWithString("<b>Ann</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A null QString becomes stars while an empty one stays empty, so callers must keep the two
    // apart.
    Math::zq_setLableString(label.get(), QString());
    EXPECT_EQ(label->text(), "****");
    Math::zq_setLableString(label.get(), "");
    EXPECT_EQ(label->text(), "");
    Math::zq_setFontSize(label.get(), 15);
    EXPECT_EQ(label->font().pointSize(), 15);
    // Size 0 falls back to the size of the application font.
    Math::zq_setFontSize(label.get(), 0);
    EXPECT_EQ(label->font().pointSize(), QApplication::font().pointSize());
}

TEST(FactoryTest, ImagesAndImageButtonsComeFromTheBundle) {
    const QString bundle = ZQBundle::framework();
    // imageByName takes a name without extension and imageByContentName a full file name; a miss
    // gives a null image.
    EXPECT_EQ(Math::imageByName("help_icon_normal", bundle).size(), QSize(16, 16));
    EXPECT_FALSE(Math::imageByContentName("help_icon_hover.png", bundle).isNull());
    EXPECT_TRUE(Math::imageByName("no_such_image", bundle).isNull());
    EXPECT_TRUE(Math::imageByName("", bundle).isNull());

    std::unique_ptr<QPushButton> button(Math::buttonWithImageName("help_icon_normal", bundle));
    EXPECT_TRUE(button->isFlat());
    EXPECT_FALSE(button->icon().isNull());
    Math::math_setImage(button.get(), QPixmap());
    EXPECT_TRUE(button->icon().isNull());
    // The hover image becomes the icon at once; no pointer event is sent here.
    Math::math_setHoverImage(button.get(), "help_icon_hover", bundle);
    EXPECT_FALSE(button->icon().isNull());

    std::unique_ptr<QPushButton> titled(Math::buttonWithTitle(QString()));
    EXPECT_TRUE(titled->isFlat());
    EXPECT_EQ(titled->text(), "");
}

// A second addTarget replaces the first action, so one click records only "second". The action is
// tied to the target: once that is destroyed, a click adds nothing and the list still has one
// entry.
TEST(FactoryTest, AButtonHasOneActionThatDiesWithItsTarget) {
    std::unique_ptr<QPushButton> button(Math::buttonWithTitle("Go"));
    QStringList calls;
    auto target = std::make_unique<QObject>();
    Math::addTarget(button.get(), target.get(), [&] { calls << "first"; });
    Math::addTarget(button.get(), target.get(), [&] { calls << "second"; });
    button->click();
    EXPECT_EQ(calls, QStringList{"second"});
    target.reset();
    button->click();
    EXPECT_EQ(calls, QStringList{"second"});
}

class ZQMButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 100);
        button =
            ZQMButton::withImageName("help_icon_normal", "help_icon_hover", ZQBundle::framework(), &window);
        button->setImgSelected(Math::imageByName("help_icon_selected", ZQBundle::framework()));
        button->setGeometry(10, 10, 32, 32);
    }
    // Hover is ignored in an inactive window, so tests that expect it call this first.
    void activate() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void enter() {
        // The button sits at (10, 10), so its local point (5, 5) is (15, 15) in the window.
        // Sending the event directly makes the test independent of the real pointer.
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }
    // Copies of a pixmap share its cache key, so equal keys show that the same image is up without
    // comparing pixels.
    qint64 shown() const { return button->image().cacheKey(); }

    QWidget window;
    // A child of window, which deletes it; this pointer does not own it.
    ZQMButton* button = nullptr;
};

TEST_F(ZQMButtonTest, HoverSwapsImagesUnlessSelected) {
    activate();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button->backgroundColor().isValid());

    enter();
    EXPECT_EQ(shown(), button->imgHover().cacheKey());
    leave();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());

    // Selection outranks hover: until it is cleared, enter and leave both keep the selected image.
    button->setSelected(true);
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());
    enter();
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());
    leave();
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());

    button->setSelected(false);
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
}

TEST_F(ZQMButtonTest, ColoursAndMissingImages) {
    activate();
    button->setColorHover(Qt::blue);
    button->setColorNormal(Qt::gray);
    EXPECT_FALSE(button->backgroundColor().isValid()); // setters alone change nothing shown
    enter();
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::blue));
    // Reads a pixel from a grab, so the painting is covered and not just the stored colour.
    EXPECT_EQ(button->grab().toImage().pixelColor(1, 1), QColor(Qt::blue));
    leave();
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::gray));

    // Without a hover image the normal one stays while the pointer is over the button.
    button->resetImageName("help_icon_normal", "no_such_image", ZQBundle::framework());
    enter();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
}

// activate() is not called, so the enter event must change neither image nor colour.
TEST_F(ZQMButtonTest, NoHoverWhileTheWindowIsInactive) {
    button->setColorHover(Qt::blue);
    enter();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
    EXPECT_FALSE(button->backgroundColor().isValid());
}

TEST_F(ZQMButtonTest, AutoScaleBouncesOnEnter) {
    activate();
    enter();
    EXPECT_EQ(button->scale(), 1.0);
    // Ends the first hover, so that the next enter starts a new one.
    leave();

    button->setAutoScale(true);
    enter();
    QList<qreal> scales;
    QElapsedTimer clock;
    clock.start();
    // Samples the bounce until well after its 0.45 s have passed.
    TestSupport::waitFor(
        [&] {
            // The predicate doubles as the sampler: each poll stores a scale, and it turns true
            // after 700 ms, before the 2000 ms limit.
            scales << button->scale();
            return clock.elapsed() > 700;
        },
        2000);
    EXPECT_EQ(button->scale(), 1.0);
    // The bounce must grow past 1.0 at some point, yet stay between 0.9 and 1.2.
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.0);
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 1.2);
    EXPECT_GE(*std::min_element(scales.begin(), scales.end()), 0.9);
}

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
        int lastDrawn; // -1: nothing drawn
    };
    // lastDrawn is the last coloured column: 0.25 of 200 px covers 50 columns, 0 to 49. Progress
    // above 1 is held at the full width, so 1.5 ends at 199 like 1.
    const Case cases[] = {
        {0, defaultBlue, -1},  {0.25, defaultBlue, 49}, {0.5, defaultBlue, 99},
        {1, defaultBlue, 199}, {1.5, defaultBlue, 199}, {0.5, QColor(Qt::red), 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        view->setProgressTintColor(c.colour);
        view->setProgress(c.progress);
        const QImage image = parent.grab().toImage();
        // Samples both sides of the inner edges, 49 and 50, 99 and 100, so a bar one pixel off is
        // caught.
        for (int x : {0, 49, 50, 99, 100, 199}) {
            const bool drawn = x <= c.lastDrawn;
            EXPECT_EQ(image.pixelColor(x, 9) == c.colour, drawn) << "x " << x;
            EXPECT_EQ(image.pixelColor(x, 8) == c.colour, drawn) << "x " << x;
            EXPECT_NE(image.pixelColor(x, 7), c.colour) << "x " << x; // 2 px on the bottom edge only
        }
    }

    // The last case had progress 0.5, yet 200 is expected: this is the view's whole width, not the
    // 100 px of the bar.
    EXPECT_EQ(view->latestWidth(), 200);
    view->resize(100, 10);
    // Set again after the resize, so the bar is measured at the new width: 100 px end at column
    // 99. The red tint is left from the last case.
    view->setProgress(1);
    const QImage image = parent.grab().toImage();
    EXPECT_EQ(view->latestWidth(), 100);
    EXPECT_EQ(image.pixelColor(99, 9), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(100, 9), QColor(Qt::red));
}
