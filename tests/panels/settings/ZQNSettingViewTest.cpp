/*
 * Sends synthetic mouse clicks to the settings menu and checks where its lists appear, what they
 * say and which calls reach the window. A click travels from the menu to the model, which is both
 * data source and delegate, and from there to a window object that records it. Closing shows in
 * two ways: the callback given at opening unselects the bar's button, and a QPointer turns null
 * once the deferred delete is delivered. The last two tests use no model, only a source without
 * answers and single menu items.
 */
#include "panels/settings/ZQNSettingView.h"
#include "GrabArtefact.h"
#include "TestSupport.h"
#include "panels/settings/ZMKSettingViewModel.h"
#include "panels/settings/ZQNContainerView.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQFont.h"
#include "ui/ZQMButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Role : public ZQRoleSource {
public:
    explicit Role(bool teacher)
        : teacher(teacher) {}
    bool isTeacher() const override { return teacher; }
    bool teacher;
};

// The classroom window's side: what the menu asked of it.
class Window : public QObject, public ZQMSettingDelegate {
public:
    void reload() override { calls << QStringLiteral("reload"); }
    void videoLimit() override { calls << QStringLiteral("videoLimit"); }
    void videFluent() override { calls << QStringLiteral("videFluent"); }
    void videoHighQuality() override { calls << QStringLiteral("videoHighQuality"); }
    void changeSpeakerBy(const QString& id) override { calls << QStringLiteral("speaker ") + id; }
    void changeMicophoneBy(const QString& id) override { calls << QStringLiteral("microphone ") + id; }
    void changeCameraBy(const QString& id) override { calls << QStringLiteral("camera ") + id; }
    QStringList calls;
};

class Silent : public QObject, public ZQSettingDataSource {};

// The longer name stands second, so a width taken from the first entry alone would fail the width
// check.
const QList<ZQDeviceItem> Microphones = {
    {QStringLiteral("mic-a"), QStringLiteral("A"), ZQDeviceItem::Microphone},
    {QStringLiteral("mic-b"), QStringLiteral("Built-in Microphone"), ZQDeviceItem::Microphone},
};

// A classroom view with the top bar's settings button and the window's model,
// opening menus as the window does.
class SettingsFixture : public ::testing::Test {
protected:
    // Expected positions are worked out from these numbers: the button ends at x = 1164 + 36 =
    // 1200 and y = 4 + 32 = 36, the corner the menu hangs from. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        classroom.resize(1200, 700);
        button = new ZQMButton(&classroom);
        button->setGeometry(1164, 4, 36, 32);
        classroom.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&classroom));
    }

    // Source and delegate are set before showAtRect, which sizes the list from the source's
    // answers. The menu is a child of the classroom and can be deleted on closing, so callers that
    // look at it later hold a QPointer. The model must outlive the menu's use of it.
    ZQNSettingView* open(ZMKSettingViewModel& model) {
        model.setDelegate(&window);
        button->setSelected(true);
        auto* menu = new ZQNSettingView(&classroom);
        menu->setDataSource(&model);
        menu->setDelegate(&model);
        menu->setGeometry(classroom.rect());
        menu->show();
        menu->showAtRect(QRectF(button->geometry()), [this] { button->setSelected(false); });
        return menu;
    }
    // Sends the click straight to the given widget, whatever covers it. A negative x stands for
    // the centre; QTest reads QPoint(0, 0) as the centre too, so that corner can't be clicked this
    // way.
    static void press(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
    }

    QWidget classroom;
    ZQMButton* button = nullptr;
    Window window;
    Role teacher{true};
    Role student{false};
};

TEST_F(SettingsFixture, MenuTypesGiveTheirRowsAndHeights) {
    // A height is 32 per row plus 8 above and 8 below, so four rows give 144. The role is the
    // student in each case: the rows differ by type alone.
    const struct {
        qint64 type;
        QStringList titles;
        int height;
    } cases[] = {
        {2, {"麦克风", "扬声器", "摄像头", "刷新"}, 4 * 32 + 16},
        {1, {"麦克风", "扬声器", "摄像头", "刷新", "清晰模式"}, 5 * 32 + 16},
        {3, {"重置教室", "清晰模式"}, 2 * 32 + 16},
        {5, {"重置教室", "流畅模式"}, 2 * 32 + 16},
        {7, {"重置教室"}, 32 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ZMKSettingViewModel model(c.type, student);
        QPointer<ZQNSettingView> menu = open(model);
        const QRect list = menu->mainMenu()->geometry();
        EXPECT_EQ(list, QRect(1200 - 180, 36, 180, c.height));
        QStringList titles;
        for (ZQNCusControlItem* row : menu->mainRows())
            titles << row->titleLabel()->text();
        EXPECT_EQ(titles, c.titles);
        for (int index = 0; index < menu->mainRows().size(); ++index) {
            ZQNCusControlItem* row = menu->mainRows().at(index);
            // Row 2, for example, lies at y = 8 + 64 = 72 with tag 102. The picture spans x 14 to
            // 30 and the title follows 8 later, at 38; the right-hand picture is centred, (32 -
            // 14) / 2 = 9.
            EXPECT_EQ(row->geometry(), QRect(0, 8 + 32 * index, 180, 32));
            EXPECT_EQ(row->tag(), 100 + index);
            EXPECT_TRUE(row->accImgView());
            EXPECT_EQ(row->norImgView()->geometry(), QRect(14, 8, 16, 16));
            EXPECT_EQ(row->titleLabel()->x(), 38);
            EXPECT_EQ(row->accImgView()->geometry(), QRect(180 - 14 - 8, 9, 8, 14));
        }
        if (c.type == 1 || c.type == 2) {
            model.configureData(Microphones, ZQMSettingData::Microphone);
            press(menu->mainRows().at(0));
            TestSupport::saveGrab(&classroom, c.type == 2 ? QStringLiteral("settings_teacher")
                                                          : QStringLiteral("settings_student"));
        }
        menu->dissmiss();
    }
}

TEST_F(SettingsFixture, ADeviceRowOpensItsSideListAsWideAsTheLongestName) {
    ZMKSettingViewModel model(2, teacher);
    model.configureData(Microphones, ZQMSettingData::Microphone);
    const qreal width =
        QFontMetricsF(ZQFont::system(14)).horizontalAdvance(QStringLiteral("Built-in Microphone")) + 68;
    EXPECT_DOUBLE_EQ(model.settingWidthForSubRowAtRow(0), width);
    EXPECT_DOUBLE_EQ(model.settingWidthForSubRowAtRow(1), 68); // no speakers yet

    QPointer<ZQNSettingView> menu = open(model);
    ZQNCusControlItem* microphone = menu->mainRows().at(0);
    press(microphone);
    EXPECT_TRUE(microphone->isSelected());
    EXPECT_EQ(menu->mainIndex(), 0);
    // The row's geometry is relative to its list, so it is mapped to the menu first. The side list
    // starts 4 above the row and has 4 of padding, which puts its first entry level with the row.
    // The + 1 makes a list of this width overlap the row by one pixel.
    const QRect row(microphone->mapTo(menu.data(), QPoint(0, 0)), microphone->size());
    const QRect side = menu->subMenu()->geometry();
    EXPECT_EQ(side.x(), row.x() - qRound(width) + 1);
    EXPECT_EQ(side.y(), row.y() - 4);
    EXPECT_EQ(side.height(), 2 * 32 + 8);
    ASSERT_EQ(menu->subRows().size(), 2);
    EXPECT_EQ(menu->subRows().at(1)->tag(), 1001);
    EXPECT_EQ(menu->subRows().at(1)->geometry().topLeft(), QPoint(0, 4 + 32));
    EXPECT_FALSE(menu->subRows().at(1)->accImgView());

    // The open row again changes nothing.
    const QList<ZQNCusControlItem*> entries = menu->subRows();
    press(microphone);
    EXPECT_EQ(menu->subRows(), entries);
    EXPECT_TRUE(window.calls.isEmpty());

    press(menu->subRows().at(1));
    EXPECT_EQ(window.calls, QStringList({"microphone mic-b"}));
    // A deferred delete leaves the object alive until its event is delivered; sending it by hand
    // makes the QPointer's state certain here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(button->selected());
}

TEST_F(SettingsFixture, ResetReloadsOnceAndAnEmptyDeviceRowJustCloses) {
    // Row 3 reloads; row 2 is the camera, for which this fresh model has no devices. Both close
    // the menu, but only row 3 leaves a call.
    for (int row : {3, 2}) {
        SCOPED_TRACE(row);
        window.calls.clear();
        ZMKSettingViewModel model(2, teacher);
        QPointer<ZQNSettingView> menu = open(model);
        press(menu->mainRows().at(row));
        EXPECT_EQ(window.calls, row == 3 ? QStringList({"reload"}) : QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(menu);
        EXPECT_FALSE(button->selected());
    }
}

// The title starts as 清晰模式, so the order 2, 1, 0 makes each choice a real change. One model serves
// three menus in turn, hence the title has to live in the model. The window only records and
// reports no success, yet the row is renamed.
TEST_F(SettingsFixture, ChoosingAVideoModeCallsItAndRenamesTheRowWhateverTheOutcome) {
    const struct {
        int entry;
        const char* call;
        const char* title;
    } cases[] = {
        {2, "videoLimit", "极简模式"}, {1, "videFluent", "流畅模式"}, {0, "videoHighQuality", "清晰模式"}};
    ZMKSettingViewModel model(1, student);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        window.calls.clear();
        QPointer<ZQNSettingView> menu = open(model);
        press(menu->mainRows().at(4));
        ASSERT_EQ(menu->subRows().size(), 3);
        press(menu->subRows().at(c.entry));
        EXPECT_EQ(window.calls, QStringList({QString::fromLatin1(c.call)}));
        EXPECT_EQ(model.settingButtonTitleAt(4), QString::fromUtf8(c.title));
    }
    model.configureVideoMode(false, true);
    EXPECT_EQ(model.settingButtonTitleAt(4), QStringLiteral("流畅模式"));
    model.configureVideoMode(true, true);
    EXPECT_EQ(model.settingButtonTitleAt(4), QStringLiteral("极简模式"));
    // Entries the menu never offers change nothing they should not.
    model.settingDidSelectSubRow(9, 0);
    model.settingDidSelectSubRow(0, 42);
    // The first argument is the entry, the second the row: entry 9 of row 0, then entry 0 of row
    // 42. The single call counted is videoHighQuality from the last pass, so configureVideoMode
    // sent nothing either.
    EXPECT_EQ(window.calls.size(), 1);
    // A mode past the three: the minimal mode is asked for and the title stays.
    model.settingDidSelectSubRow(7, 4);
    EXPECT_EQ(window.calls.last(), QStringLiteral("videoLimit"));
    EXPECT_EQ(model.settingButtonTitleAt(4), QStringLiteral("极简模式"));
}

TEST_F(SettingsFixture, ClicksOutsideTheListsCloseBetweenRowsDoNothing) {
    ZMKSettingViewModel model(2, teacher);
    QPointer<ZQNSettingView> menu = open(model);
    press(menu->mainMenu(), QPoint(90, 3)); // above the first row
    EXPECT_TRUE(menu);
    int barClicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++barClicks; });
    // The menu covers the whole classroom, so it takes this click instead of the button. The list
    // begins at y = 36, under the button, which makes this a click outside.
    press(menu.data(), button->geometry().center()); // over the settings button
    EXPECT_EQ(barClicks, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(button->selected());
}

TEST_F(SettingsFixture, ASilentDataSourceGivesAnEmptyListSixteenHigh) {
    Silent source;
    auto* menu = new ZQNSettingView(&classroom);
    menu->setGeometry(classroom.rect());
    menu->setDataSource(&source);
    menu->showAtRect(QRectF(100, 50, 36, 32), {});
    // With no rows and no width, x is the right edge 100 + 36, y the lower edge 50 + 32, and the
    // height just the 8 + 8 padding.
    EXPECT_EQ(menu->mainMenu()->geometry(), QRect(136, 82, 0, 16));
    EXPECT_TRUE(menu->mainRows().isEmpty());
}

TEST(ZQNCusControlItemTest, SelectionHoverAndTargetAction) {
    QWidget host;
    QPixmap normal(16, 16);
    normal.fill(Qt::white);
    QPixmap selected(16, 16);
    selected.fill(Qt::blue);
    auto* row =
        ZQNCusControlItem::zq_cusItemWithNormalImage(normal, QStringLiteral("<b>Mic</b>"), normal, {});
    row->setParent(&host);
    row->setGeometry(0, 0, 180, 32);
    // Type 1 gives the item its picture in front of the title; the item at the end of this test
    // sets no type and has none.
    row->setType(1);
    row->setSelImg(selected);
    row->configUI();
    host.show();
    EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(row->accImgView());
    EXPECT_EQ(row->backgroundColor(), QColor(Qt::transparent));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->backgroundColor(), QColor(255, 255, 255, 51));
    row->resetStatus();
    EXPECT_EQ(row->backgroundColor(), QColor(Qt::transparent));

    row->setSelected(true);
    EXPECT_EQ(row->backgroundColor(), QColor(59, 130, 255));
    EXPECT_EQ(row->norImgView()->pixmap().toImage(), selected.toImage());
    // Hover and reset recolour an unselected row only: the selected colour has to outlast an
    // enter, a leave and a reset.
    QCoreApplication::sendEvent(row, &enter);
    QCoreApplication::sendEvent(row, &leave);
    row->resetStatus();
    EXPECT_EQ(row->backgroundColor(), QColor(59, 130, 255));

    // Sent on the press, and only with both a target and an action.
    int fired = 0;
    QTest::mousePress(row, Qt::LeftButton);
    row->setTarget(nullptr, [&](ZQNCusControlItem*) { ++fired; });
    QTest::mousePress(row, Qt::LeftButton);
    EXPECT_EQ(fired, 0);
    row->setTarget(&host, [&](ZQNCusControlItem*) { ++fired; });
    QTest::mousePress(row, Qt::LeftButton);
    EXPECT_EQ(fired, 1);

    auto* plain = ZQNCusControlItem::zq_cusItemWithNormalImage(normal, QStringLiteral("t"), normal, {});
    plain->setParent(&host);
    plain->configUI();
    EXPECT_FALSE(plain->norImgView());
    EXPECT_FALSE(plain->accImgView());
    // Without a picture the title moves to the left margin of 14 instead of 14 + 16 + 8 = 38.
    EXPECT_EQ(plain->titleLabel()->x(), 14);
}

} // namespace
