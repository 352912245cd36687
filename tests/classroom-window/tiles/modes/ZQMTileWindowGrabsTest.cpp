// Whole columns of tiles in a window, as a person looks at them: a teacher's
// 1 + 6 before class, with all students on stage and with one big tile; a
// student's and a mock-single student's. The grabs go to the grabs folder.
#include "GrabArtefact.h"
#include "TileWindowKit.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/modes/ZQMTeacherVideoMode.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"

#include <gtest/gtest.h>

namespace {

using TileWindowKit::Tiles;

constexpr quint64 TileWindowGrabsTeacher = 9001;
constexpr quint64 TileWindowGrabsStudent = 4001;

ZQJSBridgeOnlineUser online(quint64 uid) {
    ZQJSBridgeOnlineUser entry;
    entry.uid = uid;
    entry.role = 2;
    entry.online = true;
    return entry;
}

class TileWindow : public ::testing::Test {
protected:
    TileWindow() { tiles.window.parent.resize(1280, 960); }

    // The tile of every user, present and joined, at the indexes in order.
    QList<std::shared_ptr<ZQMBaseVideoMode>> column(const QList<ZQRoomUser>& users, bool biunique = false) {
        QList<std::shared_ptr<ZQMBaseVideoMode>> made;
        for (qsizetype i = 0; i < users.size(); ++i) {
            auto tile = tiles.make(users[i], quint64(i), biunique);
            tile->enterLiveRoom();
            tile->updateOnlineStatus(online(users[i].userid));
            tile->onJoined();
            made << tile;
        }
        tiles.window.parent.show();
        return made;
    }
    static QList<ZQRoomUser> classOfSix() {
        QList<ZQRoomUser> users{Tiles::user(TileWindowGrabsTeacher, 1, QStringLiteral("Tom"), 0)};
        const QStringList names{"Amy", "Ben", "Cleo", "Dan", "Eve", "Finn"};
        for (qsizetype i = 0; i < names.size(); ++i)
            users << Tiles::user(TileWindowGrabsStudent + quint64(i), 2, names[i], i + 1);
        return users;
    }
    int visiblePlaceholders() const {
        int count = 0;
        for (auto* view : tiles.window.parent.findChildren<ZQMPlaceholderView*>())
            count += view->isVisibleTo(&tiles.window.parent) ? 1 : 0;
        return count;
    }

    ZQTestEnvironment env;
    Tiles tiles{env};
};

TEST_F(TileWindow, TheTeachersColumnBeforeClassOnStageAndBig) {
    tiles.viewAs(TileWindowGrabsTeacher, true);
    auto all = column(classOfSix());
    for (auto& tile : all)
        tile->classBegin(false);
    EXPECT_EQ(visiblePlaceholders(), 0);
    (void)TestSupport::saveGrab(&tiles.window.parent, QStringLiteral("tiles-teacher-before-class"));

    // All on stage: the page's grid of three by two over the region.
    for (auto& tile : all)
        tile->classBegin(true);
    std::dynamic_pointer_cast<ZQMTeacherVideoMode>(all.first())->commandExcutedWith(13);
    ASSERT_EQ(tiles.window.named(QStringLiteral("allStudentsOnStage")).size(), 1);
    const QRectF region = tiles.window.region;
    const double w = region.width() / 3;
    for (qsizetype k = 1; k < all.size(); ++k) {
        const QRectF cell(region.x() + w * double((k - 1) % 3), region.y() + w * 0.75 * double((k - 1) / 3),
                          w, w * 0.75);
        all[k]->setVideoFrameBySignal(cell);
        EXPECT_FALSE(all[k]->uiCenter().isEmbed());
    }
    (void)TestSupport::saveGrab(&tiles.window.parent, QStringLiteral("tiles-teacher-all-on-stage"));

    // Back to the slots, then one student big across the region.
    for (qsizetype k = 1; k < all.size(); ++k)
        all[k]->resetVideoFrameBySignal();
    all[2]->doubleClickToRefreshLayout();
    EXPECT_EQ(all[2]->videoFrame(), QRectF(region.x(), region.y(), region.width(), region.width() * 0.75));
    (void)TestSupport::saveGrab(&tiles.window.parent, QStringLiteral("tiles-teacher-one-big"));
}

TEST_F(TileWindow, AStudentsAndAMockSingleStudentsColumns) {
    const QList<ZQRoomUser> users{Tiles::user(TileWindowGrabsTeacher, 1, QStringLiteral("Tom"), 0),
                                  Tiles::user(TileWindowGrabsStudent, 2, QStringLiteral("Amy"), 1),
                                  Tiles::user(TileWindowGrabsStudent + 1, 2, QStringLiteral("Ben"), 2)};
    for (const bool mockSingle : {false, true}) {
        tiles.viewAs(TileWindowGrabsStudent, false);
        auto all = column(users, mockSingle);
        // The classmate's tile is dark in its slot in a mock-single class only.
        EXPECT_EQ(all[2]->uiCenter().viewStatus()->isHidden(), mockSingle) << mockSingle;
        (void)TestSupport::saveGrab(&tiles.window.parent, mockSingle
                                                              ? QStringLiteral("tiles-mock-single-student")
                                                              : QStringLiteral("tiles-student"));
        all.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
