// The teacher's native classroom window with its real tiles over the local
// media engine, the courseware page in the real browser: the own tile shows
// the local camera, the empty seats their picture, a student's engine that
// joins replaces its placeholder, and the teacher's commands on that tile
// reach the page.
#include "GrabArtefact.h"
#include "NativeWindowFixture.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/assembler/ZMKVideoUICenter.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/modes/ZQMTSVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTileFactory.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"

#include <QUuid>

namespace {

class NativeTilesBrowser : public NativeWindowFixture {
protected:
    void TearDown() override {
        NativeWindowFixture::TearDown();
        env.rtcEngines.destroyAgoraEngine();
    }

    // The window of the URL with the program's tiles and media sessions.
    ZQNativeMathViewController& makeWithRealTiles(const QString& url) {
        ZQNativeMathViewServices wiring = services();
        wiring.live = [this] {
            return ZQLiveKitBusinessServices{env.user,
                                             room.classroom,
                                             env.qos,
                                             env.notifications,
                                             ZQLiveKitBusinessLiveKits::standard(room.agoraServices()),
                                             realTiles,
                                             layouts,
                                             room.audioPlaySwitch};
        };
        window = std::make_unique<ZQNativeMathViewController>(
            url, std::move(wiring), profile,
            ZQNativeMathViewTimes{timers, animations, [this] { return classNow; },
                                  [this] { return wallNow; }});
        window->setZqContentSize(QSize(1280, 800));
        window->show();
        EXPECT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 30000));
        return *window;
    }

    template <class View> QList<View*> shown() const {
        QList<View*> found;
        for (View* view : window->findChildren<View*>()) {
            if (view->isVisibleTo(window.get()) && view->width() > 0)
                found << view;
        }
        return found;
    }
    // Whether the view shows a picture: its middle is neither the slot's
    // backdrop nor the placeholder's ground, and a line across it has colours.
    bool showsPicture(QWidget* view) const {
        const QImage grab = window->grab().toImage();
        const QRect area(view->mapTo(window.get(), QPoint(0, 0)), view->size());
        QSet<QRgb> colours;
        for (int x = area.left() + 4; x < area.right() - 4; x += 4)
            colours.insert(grab.pixel(x, area.center().y()));
        const QRgb middle = grab.pixel(area.center());
        return colours.size() > 3 && middle != QColor(52, 52, 82).rgb() && middle != QColor(60, 60, 93).rgb();
    }

    ZQMTileFactory realTiles{
        {env.user, room.classroom, env.notifications, env.userDefaults, env.qos, room.displaySleep, timers}};
    const QString channel = QStringLiteral("tiles-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
};

TEST_F(NativeTilesBrowser, ATeachersOneToSixClassShowsTheCameraTheSeatsAndAJoiningStudent) {
    login(true);
    // A minute into the class.
    classNow = ClassStart + 60000;
    makeWithRealTiles(coursewareUrl(QStringLiteral("classroom_id=77&roomType=1V6")));
    QJsonObject entry = roster(Teacher, 1);
    entry.insert(QStringLiteral("roomid"), channel);
    // A real-time room keeps its empty seats.
    entry.insert(QStringLiteral("isAutoClass"), 1);
    ask(QStringLiteral("enterNativeRoom"), entry);
    ASSERT_TRUE(TestSupport::waitFor([&] { return window->roomInfo().has_value(); }, 20000));

    // The own tile is live; two absent students and four empty seats show pictures.
    ASSERT_TRUE(TestSupport::waitFor([&] { return shown<ZQMVideoContainer>().size() == 1; }, 20000));
    ZQMVideoContainer* own = shown<ZQMVideoContainer>().first();
    EXPECT_TRUE(TestSupport::waitFor([&] { return showsPicture(own); }, 20000));
    EXPECT_EQ(shown<ZQMPlaceholderView>().size(), 6);

    // Amy's engine joins with its camera: her tile shows its pattern.
    ZQRtcLocalEngine amy(env.rtcEngines.hub());
    amy.enableVideo(true);
    amy.startPreview();
    ASSERT_EQ(amy.join(channel, Student), ZQRtc::Ok);
    ASSERT_TRUE(TestSupport::waitFor([&] { return shown<ZQMVideoContainer>().size() == 2; }, 20000));
    EXPECT_EQ(shown<ZQMPlaceholderView>().size(), 5);
    // The page lists her online.
    ask(QStringLiteral("updateOnlineUserList"),
        QJsonArray{QJsonObject{{"uid", qint64(Student)}, {"role", 2}, {"online", true}}});
    auto tile = std::dynamic_pointer_cast<ZQMTSVideoMode>(window->liveBusiness()->liveNode(Student));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(TestSupport::waitFor([&] { return tile->isSignalOnline(); }, 20000));
    ZQMVideoContainer* amysTile = tile->uiCenter().viewStatus();
    EXPECT_TRUE(TestSupport::waitFor([&] { return showsPicture(amysTile); }, 20000));
    (void)TestSupport::saveGrab(window.get(), QStringLiteral("window-teacher-real-tiles"));

    // Her microphone off from her tile's command: the page is told.
    tile->commandExcutedWith(6);
    ASSERT_TRUE(waitForReceived(QStringLiteral("clientToClassroom")));
    const QJsonObject sent = received(QStringLiteral("clientToClassroom")).last().toObject();
    EXPECT_EQ(sent.value("type"), "micro");
    EXPECT_EQ(sent.value("data").toArray(),
              (QJsonArray{QJsonObject{{"uid", QString::number(Student)}, {"role", "2"}, {"mute", "1"}}}));

    // Dragged fully out of her slot: the page hears the start, a move and the end.
    const QRectF slot = window->frameAtIndex(1);
    ASSERT_EQ(tile->videoFrame(), slot);
    const auto movesSoFar = [&] { return received(QStringLiteral("moveCamera")).size(); };
    QPointF at = slot.center();
    TileTestKit::sendMouse(amysTile, QEvent::MouseButtonPress, at);
    for (int step = 0; step < 8; ++step) {
        wallNow += 600;
        at += QPointF(-60, 20);
        TileTestKit::sendMouse(amysTile, QEvent::MouseMove, at);
    }
    TileTestKit::sendMouse(amysTile, QEvent::MouseButtonRelease, at);
    ASSERT_TRUE(TestSupport::waitFor([&] { return movesSoFar() >= 3; }, 20000));
    QStringList actions;
    for (const QJsonValue& move : received(QStringLiteral("moveCamera")))
        actions << move.toObject().value("action").toString();
    EXPECT_EQ(actions.first(), "start");
    EXPECT_TRUE(actions.contains("moving"));
    EXPECT_EQ(actions.last(), "end");
    EXPECT_FALSE(tile->uiCenter().isEmbed());

    // Back to the slot (code 8): there again, reported at the origin with the slot's size.
    const qsizetype before = movesSoFar();
    tile->commandExcutedWith(8);
    EXPECT_EQ(tile->videoFrame(), slot);
    ASSERT_TRUE(TestSupport::waitFor([&] { return movesSoFar() >= before + 2; }, 20000));
    const QJsonObject back = received(QStringLiteral("moveCamera")).last().toObject();
    EXPECT_EQ(back.value("x").toDouble(), 0);
    EXPECT_EQ(back.value("y").toDouble(), 0);
    EXPECT_EQ(back.value("width").toDouble(), slot.width());

    // A double click in the slot makes her big across the region at 4:3; another brings her back.
    const auto doubleClick = [&] {
        const QPointF middle = ZQMTileFrame::frame(amysTile).center();
        TileTestKit::sendMouse(amysTile, QEvent::MouseButtonPress, middle);
        TileTestKit::sendMouse(amysTile, QEvent::MouseButtonRelease, middle);
        TileTestKit::sendMouse(amysTile, QEvent::MouseButtonDblClick, middle);
        TileTestKit::sendMouse(amysTile, QEvent::MouseButtonRelease, middle);
    };
    doubleClick();
    const QRectF region = window->frameOfActiveRegion();
    EXPECT_TRUE(tile->isBigVideoMode());
    EXPECT_EQ(tile->videoFrame(), QRectF(region.x(), region.y(), region.width(), 0.75 * region.width()));
    doubleClick();
    EXPECT_FALSE(tile->isBigVideoMode());
    EXPECT_EQ(tile->videoFrame(), slot);

    // A "positive" card for Amy plays over her tile for 3 s and sets her stars.
    ask(QStringLiteral("sendCard"),
        QJsonObject{
            {"data", QJsonArray{QJsonObject{{"uid", qint64(Student)}, {"cardId", 2}, {"totalPoint", 7}}}}});
    ZQCardAnimation* card = tile->uiCenter().viewAnimation();
    ASSERT_TRUE(TestSupport::waitFor([&] { return card->isVisibleTo(window.get()); }, 20000));
    timers.advance(3000);
    EXPECT_TRUE(TestSupport::waitFor([&] { return !card->isVisibleTo(window.get()); }, 5000));
    amy.leave();
}

} // namespace
