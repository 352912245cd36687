/*
 * Checks which tiles the video layouts touch and which frames they hand out, using tiles that
 * write down the calls made on them. A layout gets the node list and, where it places tiles, a
 * region; it picks the participants by role and presence and calls back into them. The tests then
 * read the recorded calls, so an untouched tile shows as an empty list. Presence has two flags,
 * live kit and signalling, and the layouts differ in how they heed them.
 */
#include "classroom-window/layout/ZQClassroomVideoLayouts.h"
#include "NativeClassroomFakes.h"

#include <gtest/gtest.h>

namespace {

// A teacher's tile (id 1) and students 2, 3, ... in the media room or not.
struct Tiles {
    // The teacher is at index 0 and the students follow from index 1, so the tile at index i has
    // the user id i + 1.
    explicit Tiles(int students, bool inMediaRoom = true) {
        all.append(tile(1, 1, inMediaRoom));
        for (int i = 0; i < students; ++i)
            all.append(tile(quint64(i) + 2, 2, inMediaRoom));
    }
    static std::shared_ptr<RecordingVideoMode> tile(quint64 uid, quint64 role, bool inMediaRoom) {
        ZQRoomUser user;
        user.userid = uid;
        user.role = role;
        auto made = std::make_shared<RecordingVideoMode>(user, 0, false);
        made->liveKitOnline = inMediaRoom;
        made->signalOnline = inMediaRoom;
        return made;
    }
    // The list shares its objects with the member list, so what a layout calls on them can be read
    // there afterwards.
    QList<ZQMVideoModePtr> nodes() const {
        QList<ZQMVideoModePtr> list;
        for (const auto& tile : all)
            list.append(tile);
        return list;
    }
    // The calls are joined tile by tile, not by time, so the result does not tell which tile was
    // called first.
    QStringList framesSet(const QString& name) const {
        QStringList list;
        for (const auto& tile : all)
            list << tile->callsNamed(name);
        return list;
    }
    QList<std::shared_ptr<RecordingVideoMode>> all;
};

TEST(BeforeClassGrid, ColumnsAndRowsByTheNumberOfStudents) {
    // The width alone decides the size: one student gets 602 * 0.75 = 451.5, cut to 451, although
    // the stage is only 400 high. Sizes are cut to whole numbers but positions are not: the second
    // of three columns starts at 10 + 199.333 + 2 = 211.333.
    const QRectF stage(10, 20, 602, 400);
    struct Case {
        int students;
        QStringList frames;
    };
    // One: the whole width at 4:3; two to four: two columns 300 wide, rows 226.5
    // apart; five and six: three columns 199.33 wide, rows 151.5 apart.
    const QList<Case> cases = {
        {1, {"setVideoFrame(10,20,602,451)"}},
        {2, {"setVideoFrame(10,20,300,225)", "setVideoFrame(312,20,300,225)"}},
        {4,
         {"setVideoFrame(10,20,300,225)", "setVideoFrame(312,20,300,225)", "setVideoFrame(10,246.5,300,225)",
          "setVideoFrame(312,246.5,300,225)"}},
        {5,
         {"setVideoFrame(10,20,199,149)", "setVideoFrame(211.333,20,199,149)",
          "setVideoFrame(412.667,20,199,149)", "setVideoFrame(10,171.5,199,149)",
          "setVideoFrame(211.333,171.5,199,149)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.students);
        // Each case needs new tiles, or the calls recorded for the earlier ones would be counted
        // again.
        Tiles tiles(c.students);
        ZQActiveGridForBC().layoutForNodes(tiles.nodes(), stage);
        // The teacher's tile takes no part.
        EXPECT_TRUE(tiles.all.first()->calls.isEmpty());
        EXPECT_EQ(tiles.framesSet("setVideoFrame"), c.frames);
    }
}

TEST(BeforeClassGrid, OnlyStudentsInTheRoomTakePart) {
    Tiles tiles(3);
    tiles.all[1]->liveKitOnline = false; // still in the signalling: takes part
    tiles.all[2]->liveKitOnline = false;
    tiles.all[2]->signalOnline = false; // gone: left alone
    ZQActiveGridForBC().layoutForNodes(tiles.nodes(), QRectF(0, 0, 402, 300));
    EXPECT_EQ(tiles.all[1]->callsNamed("setVideoFrame"), QStringList{"setVideoFrame(0,0,200,150)"});
    EXPECT_TRUE(tiles.all[2]->calls.isEmpty());
    // The last student moves up into the second slot, at 200 + 2, so the one who left causes no
    // hole.
    EXPECT_EQ(tiles.all[3]->callsNamed("setVideoFrame"), QStringList{"setVideoFrame(202,0,200,150)"});

    Tiles nobody(2, false);
    ZQActiveGridForBC().layoutForNodes(nobody.nodes(), QRectF(0, 0, 402, 300));
    EXPECT_TRUE(nobody.framesSet("setVideoFrame").isEmpty());
}

TEST(AllOnStage, FourInTheFirstRowThenThree) {
    // Three gaps of 2 leave (1180 - 6) / 4 = 293.5, cut to 293. The height comes from the uncut
    // width, 220.125, since 293 * 0.75 would be cut to 219.
    EXPECT_EQ(ZQAllActiveLayout::getActiveSize(QRectF(0, 0, 1180, 800)), QSizeF(293, 220));
    Tiles tiles(6);
    tiles.all[3]->bigMode = true;
    ZQAllActiveLayout::layoutForNodes(tiles.nodes(), QRectF(100, 50, 1180, 800), true);
    // Unlike in the grid before class, the steps here use the cut size: 293 + 2 = 295 across and
    // 220 + 2 = 222 down.
    EXPECT_EQ(
        tiles.framesSet("setVideoFrameForActive"),
        (QStringList{"setVideoFrameForActive(100,50,293,220)", "setVideoFrameForActive(395,50,293,220)",
                     "setVideoFrameForActive(690,50,293,220)", "setVideoFrameForActive(985,50,293,220)",
                     "setVideoFrameForActive(100,272,293,220)", "setVideoFrameForActive(395,272,293,220)"}));
    // A tile in big mode leaves it before it goes on stage.
    EXPECT_EQ(tiles.all[3]->calls.mid(0, 2),
              (QStringList{"resetBigMode()", "setVideoFrameForActive(690,50,293,220)"}));
    EXPECT_TRUE(tiles.all.first()->calls.isEmpty());
}

TEST(AllOnStage, OffStageSendsEveryStudentBackOnlineOrNot) {
    Tiles tiles(3);
    tiles.all[2]->liveKitOnline = tiles.all[2]->signalOnline = false;
    // Presence must not matter on the way back, or a student who dropped out while on stage would
    // keep the stage frame.
    ZQAllActiveLayout::layoutForNodes(tiles.nodes(), QRectF(0, 0, 1180, 800), false);
    EXPECT_TRUE(tiles.all[0]->calls.isEmpty());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(tiles.all[i]->calls, QStringList{"resetVideoFrame()"}) << i;
}

TEST(DoubleClickToggle, ATileOnStageGoesBackAlone) {
    Tiles tiles(3);
    tiles.all[2]->staged = true;
    ZQDoubleClickLayoutForBC::doubleClickLayoutForNodes(tiles.nodes(), tiles.all[2]);
    EXPECT_EQ(tiles.all[2]->calls, QStringList{"resetVideoFrame()"});
    // Counted over all tiles, so neither the teacher nor another student was reset.
    EXPECT_EQ(tiles.framesSet("resetVideoFrame").size(), 1);
}

TEST(DoubleClickToggle, AnEmbeddedTileTakesTheStageFromTheOthersInTheRoom) {
    Tiles tiles(3);
    tiles.all[3]->liveKitOnline = false; // only in the signalling: left alone
    ZQClassroomVideoLayouts().doubleClickLayoutForNodes(tiles.nodes(), tiles.all[1]);
    EXPECT_EQ(tiles.all[1]->calls, QStringList{"doubleClickToRefreshLayout()"});
    // The teacher's tile is reset like the others here, whereas the grids pass over it.
    EXPECT_EQ(tiles.all[0]->calls, QStringList{"resetVideoFrame()"});
    EXPECT_EQ(tiles.all[2]->calls, QStringList{"resetVideoFrame()"});
    EXPECT_TRUE(tiles.all[3]->calls.isEmpty());
}

} // namespace
