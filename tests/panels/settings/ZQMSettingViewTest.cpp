/*
 * Drives the settings menu with real mouse events: a main list under an anchor point, a side list
 * to the left of a clicked row, and the overlay that holds both. Source answers what the rows and
 * side titles are, and the delegate records what the menu reports back. The fixture wires both in
 * before a test calls showAtPoint, which builds the list. Closing is partly deferred, so tests
 * deliver pending deletes before they check guarded pointers. The last test covers the row button
 * by itself.
 */
#include "panels/settings/ZQMSettingView.h"
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "PanelTestKit.h"
#include "panels/settings/ZQMCusContentView.h"
#include "panels/settings/ZQMSettingButton.h"
#include "panels/settings/ZQMSettingMenu.h"
#include "panels/settings/ZQSettingDataSource.h"
#include "ui/ZQFont.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows and side titles without sizes, as the settings model gives them.
class Source : public QObject, public ZQSettingDataSource {
public:
    qint64 settingNumberOfRows() const override { return rows; }
    QString settingButtonTitleAt(qint64 row) const override { return QStringLiteral("行%1").arg(row); }
    QPixmap settingButtonImageAt(qint64) const override {
        QPixmap image(16, 16);
        image.fill(Qt::white);
        return image;
    }
    // A row missing from the map gives an empty list, and such a row opens no side list.
    QStringList settingButtonSubTitlesAtRow(qint64 row) const override { return subTitles.value(row); }
    bool settingHideAfterClickAtRow(qint64 row) const override { return row == hidingRow; }

    qint64 rows = 3;
    QMap<qint64, QStringList> subTitles;
    // No row has the number -1, so by default none of them closes the menu when clicked.
    qint64 hidingRow = -1;
};

class Delegate : public QObject, public ZQSettingDelegate {
public:
    void settingDidSelectAtRow(qint64 row) override {
        rows.append(row);
        // Noted during the call, because the order matters here: afterwards nobody could tell
        // whether the lists went before or after the delegate was told.
        menuGoneWhenTold = view && !view->menuView();
    }
    // The pair keeps the order of the arguments, side entry first: {1, 0} is the second entry of
    // the first row.
    void settingDidSelectSubRow(qint64 subRow, qint64 row) override { subRows.append({subRow, row}); }

    ZQMSettingView* view = nullptr;
    QList<qint64> rows;
    QList<QPair<qint64, qint64>> subRows;
    bool menuGoneWhenTold = false;
};

// Measures a title in the font the side list's expected width is based on, so the check does not
// depend on the fonts of one machine.
qreal textWidth(const QString& text) {
    return QFontMetricsF(ZQFont::system(16)).horizontalAdvance(text);
}

// An overlay over a 1200 × 800 window hosting the menu.
class OlderSettingMenu : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1200, 800);
        // The overlay can close and delete itself during a test, so it is held by a guarded
        // pointer.
        overlay = new ZQMCusContentView(&window);
        overlay->setGeometry(window.rect());
        menu = new ZQMSettingView(overlay);
        menu->setDataSource(&source);
        menu->setDelegete(&delegate);
        delegate.view = menu;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Tests that close the overlay still come through here, so the overlay must not delete the
    // menu with it. Where a delegate has already dropped the menu the pointer is null, and
    // deleting null does nothing. The menu goes before the source and delegate it points to.
    void TearDown() override { delete menu; }

    // Main rows carry tags from 1000 up, so row 2 is found by tag 1002. The main list must be
    // open; an unknown row gives null.
    ZQMSettingButton* row(int i) const {
        for (auto* button : menu->menuView()->findChildren<ZQMSettingButton*>()) {
            if (button->property("tag").toInt() == 1000 + i)
                return button;
        }
        return nullptr;
    }
    // Without a side list the result is empty, which lets a test assert the size before it picks
    // an entry.
    QList<ZQMSettingButton*> entries() const {
        return menu->subMenuView() ? menu->subMenuView()->findChildren<ZQMSettingButton*>()
                                   : QList<ZQMSettingButton*>();
    }
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    ManualAnimationDriver animations;
    Source source;
    Delegate delegate;
    QWidget window;
    QPointer<ZQMCusContentView> overlay;
    ZQMSettingView* menu = nullptr;
};

TEST_F(OlderSettingMenu, MainListHangsCentredUnderTheAnchor) {
    // The second round calls showAtPoint while the first list is still open, so it also checks
    // that the list is rebuilt for the new number of rows.
    for (qint64 rows : {1, 3}) {
        source.rows = rows;
        menu->showAtPoint(QPointF(1000, 60));
        ZQMSettingMenu* list = menu->menuView();
        ASSERT_NE(list, nullptr);
        // The list is 120 wide and centred on x 1000, so it starts at 940. Its height is 10 on
        // top, 121 for each row and 1 between rows: 131 for one row and 375 for three.
        EXPECT_EQ(list->geometry(), QRect(940, 60, 120, int(rows * 121 + 10 + (rows - 1)))) << rows;
        for (int i = 0; i < rows; ++i) {
            ASSERT_NE(row(i), nullptr) << i;
            // Rows repeat every 122, so the third starts at 10 + 244 = 254.
            EXPECT_EQ(row(i)->geometry(), QRect(0, 10 + i * 122, 120, 121)) << i;
            EXPECT_EQ(row(i)->text(), QStringLiteral("行%1").arg(i));
            EXPECT_EQ(row(i)->layerBackground(), QColor(52, 52, 82));
        }
        EXPECT_EQ(menu->selectedMenuIndex(), -1);
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(menu->menuView()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // The fade has not moved yet because the driver has not been played; 500 ms is enough to
    // finish it.
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.0);
    animations.play(500);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
    TestSupport::saveGrab(&window, QStringLiteral("older-settings-menu"));

    // With no rows even the 10 on top is left out.
    source.rows = 0;
    menu->showAtPoint(QPointF(1000, 60));
    EXPECT_EQ(menu->menuView()->height(), 0);
}

TEST_F(OlderSettingMenu, SideListOpensLeftOfTheClickedRow) {
    const QStringList titles{QStringLiteral("扬声器"), QStringLiteral("耳机 (USB Audio)"),
                             QStringLiteral("外接耳机 (USB)")};
    source.subTitles[1] = titles;
    menu->showAtPoint(QPointF(1000, 60));
    click(row(1));

    EXPECT_EQ(delegate.rows, QList<qint64>{1});
    EXPECT_EQ(menu->selectedMenuIndex(), 1);
    EXPECT_EQ(row(1)->buttonState(), ZQMSettingButton::Selected);
    ASSERT_NE(menu->subMenuView(), nullptr);
    // The middle title is meant to be the widest, and it sets the width of the whole list, with 56
    // added around the text.
    const qreal width = textWidth(titles.at(1)) + 56;
    // The side list ends at 940, where the main list begins, and its top is level with the clicked
    // row: 60 + 10 + 122 = 192. Three entries of 62 with two gaps of 1 make it 188 high.
    const QRectF expected(940 - width, 60 + 10 + 122, width, 3 * 62 + 2);
    EXPECT_EQ(menu->subMenuFrame(), expected);
    // Its frame is in the overlay's coordinates because it is a child of the overlay, not of the
    // main list.
    EXPECT_EQ(menu->subMenuView()->parentWidget(), overlay.data());
    const QList<ZQMSettingButton*> list = entries();
    ASSERT_EQ(list.size(), 3);
    for (int j = 0; j < 3; ++j) {
        // Side entries are tagged from 2000 up, apart from the main rows' range, and repeat every
        // 63.
        EXPECT_EQ(list.at(j)->property("tag").toInt(), 2000 + j);
        EXPECT_EQ(list.at(j)->y(), j * 63);
        EXPECT_EQ(list.at(j)->text(), titles.at(j));
    }
    animations.play(500);
    TestSupport::saveGrab(&window, QStringLiteral("older-settings-side-list"));

    // The open row again builds nothing.
    QPointer<ZQMSettingMenu> side = menu->subMenuView();
    click(row(1));
    EXPECT_EQ(menu->subMenuView(), side.data());
    EXPECT_EQ(delegate.rows, QList<qint64>{1});

    // Another row without titles closes the side list and opens none.
    click(row(2));
    // The old side list is removed by a deferred delete, so the guarded pointer clears only after
    // this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(side.isNull());
    EXPECT_EQ(menu->subMenuView(), nullptr);
    EXPECT_EQ(row(1)->buttonState(), ZQMSettingButton::Normal);
    EXPECT_EQ(delegate.rows, (QList<qint64>{1, 2}));
}

TEST_F(OlderSettingMenu, SideEntryTellsTheDelegateAndClosesTheOverlay) {
    source.subTitles[0] = QStringList{QStringLiteral("流畅"), QStringLiteral("高清")};
    menu->showAtPoint(QPointF(600, 40));
    click(row(0));
    ASSERT_EQ(entries().size(), 2);
    click(entries().at(1));
    EXPECT_EQ(delegate.subRows, (QList<QPair<qint64, qint64>>{{1, 0}}));
    // The lists are gone as soon as the click returns, while the overlay needs the events below.
    EXPECT_EQ(menu->menuView(), nullptr);
    // Pending events run first, then deferred deletes are sent by name, since processEvents does
    // not deliver them outside a running loop.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST_F(OlderSettingMenu, ClosingRowStillTellsTheDelegateAfterTheListsAreGone) {
    source.hidingRow = 2;
    menu->showAtPoint(QPointF(600, 40));
    click(row(2));
    EXPECT_EQ(delegate.rows, QList<qint64>{2});
    // The delegate hears of a closing row only after the main list is gone, so it must not expect
    // to find the list during the call.
    EXPECT_TRUE(delegate.menuGoneWhenTold);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

// The classroom window may drop the menu from inside the delegate's call, on
// a main row (which has side titles) or on a side entry.
TEST_F(OlderSettingMenu, SurvivesADelegateThatDropsItInsideItsCallback) {
    class Dropping : public QObject, public ZQSettingDelegate {
    public:
        void settingDidSelectAtRow(qint64) override {
            if (onRow)
                drop();
        }
        void settingDidSelectSubRow(qint64, qint64) override { drop(); }
        // Works through a pointer to the fixture's own pointer and sets it to null. TearDown then
        // does not delete the menu twice, and the next round can see that it needs a new one.
        void drop() {
            delete *menu;
            *menu = nullptr;
        }
        ZQMSettingView** menu = nullptr;
        bool onRow = false;
    };
    // The first round drops the menu from the main row's report. The second lets that report pass,
    // so the side list opens, and drops the menu from the entry's report.
    for (bool onRow : {true, false}) {
        SCOPED_TRACE(onRow ? "main row" : "side entry");
        // The round before has deleted the menu, so a new one is built on a new overlay. The
        // window is already on screen, and a child added then stays hidden until show is called.
        if (!menu) {
            overlay = new ZQMCusContentView(&window);
            overlay->setGeometry(window.rect());
            overlay->show();
            menu = new ZQMSettingView(overlay);
            menu->setDataSource(&source);
        }
        Dropping dropping;
        dropping.menu = &menu;
        dropping.onRow = onRow;
        menu->setDelegete(&dropping);
        source.subTitles[0] = QStringList{QStringLiteral("流畅"), QStringLiteral("高清")};
        menu->showAtPoint(QPointF(600, 40));
        // Taken before the click, because row() needs the menu, which may be gone when the click
        // returns.
        QPointer<ZQMSettingButton> first = row(0);
        click(first);
        if (!onRow) {
            ASSERT_EQ(entries().size(), 2);
            click(entries().at(1));
        }
        EXPECT_EQ(menu, nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The lists went with the menu, and no side list was made after it.
        EXPECT_TRUE(first.isNull());
        // The overlay may or may not outlive the menu here; if it does, it must hold no list.
        if (overlay) {
            EXPECT_TRUE(overlay->findChildren<ZQMSettingMenu*>().isEmpty());
        }
    }
}

TEST_F(OlderSettingMenu, PressOutsideEveryListClosesTheOverlay) {
    menu->showAtPoint(QPointF(600, 40));
    // Three rows anchored at (600, 40) cover x 540 to 660 and y 40 to 415, so this press lands on
    // the list. The later one at (100, 700) misses it on both axes.
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(600, 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(overlay.isNull()) << "a press on the list keeps it";

    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(100, 700));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST(OlderSettingButton, StatesColoursAndCellOffsets) {
    ZQMSettingButton button(QRect(0, 0, 120, 121), nullptr);
    button.setBackgroundNormalColor(QColor(52, 52, 82));
    button.setBackgroundHoverColor(QColor(82, 82, 99));
    button.setBackgroundSelectedColor(QColor(99, 129, 250));
    // Only the selected title colour is given, and it is an unlikely one, so finding it later
    // shows that the state change applied it.
    button.setSelectedColor(QColor(1, 2, 3));
    button.setButtonState(ZQMSettingButton::Hover);
    EXPECT_EQ(button.layerBackground(), QColor(82, 82, 99));
    // No pressed colours: what is shown stays.
    button.setButtonState(ZQMSettingButton::Pressed);
    EXPECT_EQ(button.layerBackground(), QColor(82, 82, 99));
    button.setButtonState(ZQMSettingButton::Selected);
    EXPECT_TRUE(button.selected());
    EXPECT_EQ(button.titleColor(), QColor(1, 2, 3));
    EXPECT_EQ(button.layerBackground(), QColor(99, 129, 250));

    // A selected button ignores the pointer and a press.
    PanelTestKit::enter(&button);
    PanelTestKit::leave(&button);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // The press leaves the state at Selected but is still tracked: mouseUp turns false until the
    // release, and the release counts as a click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.buttonState(), ZQMSettingButton::Selected);
    EXPECT_FALSE(button.mouseUp());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button.mouseUp());
    EXPECT_EQ(clicks, 1);

    // Only the left button clicks.
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(&button, other, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    // A disabled button gets the same left click and the count stays at one.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    // Taken before there is an image, as the position the title is moved from.
    const QRectF plainTitle = button.titleRect();
    QPixmap image(16, 16);
    image.fill(Qt::white);
    button.setImage(image);
    // An image pushes the title down by 10 to make room. The image itself is centred, (120 - 16) /
    // 2 = 52, and ends above the title.
    EXPECT_EQ(button.titleRect(), plainTitle.translated(0, 10));
    EXPECT_EQ(button.imageRect(), QRectF(52, 30, 16, 16));
    EXPECT_LE(button.imageRect().bottom(), button.titleRect().top());
}

} // namespace
