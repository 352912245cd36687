/*
 * Plays clips served over the network through ZQRPlayer and compares what the player says with
 * what its delegate recorded. The server and its clips are started once and shared through static
 * fields, while a test builds its own view, delegate and player. States, times and pictures arrive
 * asynchronously, so the tests wait for a condition and only then check the recorded lists. A list
 * is cleared before a second phase, since a wait would otherwise be met by an entry from the
 * first.
 */
#include "ReplayMedia.h"
#include "ReplayPlayerFakes.h"
#include "TestSupport.h"
#include "replay/player/ZQRPlayer.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ReplayTest;

// The replay player over the media module's QMediaPlayer and GStreamer,
// fetching clips from nginx.
namespace {

// Upper bound for every wait in this file, so a stream that stays silent fails its test instead of
// hanging it.
constexpr int kTimeout = 15000;

class ReplayPlayerMedia : public ::testing::Test {
protected:
    // Runs once before the first test. The outcome is only stored here, and SetUp turns a failed
    // start into a failure of each test with the server's own error text. The expectations below
    // count on teacher.mp4 being 4 seconds long.
    static void SetUpTestSuite() {
        lesson = new RecordedLesson;
        QString errors;
        ready = lesson->start({QStringLiteral("teacher.mp4")}, 4, &errors);
        if (!ready)
            failure = new QString(errors);
    }
    // The players are locals of the test bodies, so none is still fetching when the lesson goes.
    static void TearDownTestSuite() {
        delete lesson;
        lesson = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test reaches a lesson that
    // did not start.
    void SetUp() override { ASSERT_TRUE(ready) << qPrintable(failure ? *failure : QString()); }

    static inline RecordedLesson* lesson = nullptr;
    static inline bool ready = false;
    // Stays null after a good start, which is why SetUp tests the pointer before reading it.
    static inline QString* failure = nullptr;
};

TEST_F(ReplayPlayerMedia, PlaysAStreamFromTheServerToItsEnd) {
    QWidget view;
    view.resize(160, 120);
    RecordingPlayerDelegate node;
    // Declared last and therefore destroyed first, while the delegate and the view it was given
    // still exist.
    ZQRPlayer player(lesson->url(QStringLiteral("teacher.mp4")), &view, true);
    ASSERT_TRUE(player.mediaPlayer()) << "the media module opens";
    player.setDelegate(&node);
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Playable); }, kTimeout));
    // The delegate hears the length in whole seconds, while duration() gives the same length in
    // milliseconds.
    EXPECT_EQ(node.durations, QList<qint64>{4});
    EXPECT_EQ(player.duration(), 4000);
    // The length comes before the first state of a ready stream.
    EXPECT_LT(node.events.indexOf(QStringLiteral("duration 4")),
              node.events.indexOf(QStringLiteral("state 1")));

    // The time trace has to be asked for; without it the delegate would hear no times and the list
    // of seconds would stay empty.
    player.addTimeTrace();
    player.play();
    ASSERT_TRUE(TestSupport::waitFor([&] { return player.currentTimeMSecond() >= 2000; }, kTimeout));
    // Pictures may trail the clock, so at a time of 2000 or later a frame stamped 1000 already
    // passes.
    EXPECT_GE(player.lastFrameTimeMsec(), 1000);
    EXPECT_FALSE(player.playerLayer()->lastFrame().isNull());
    EXPECT_EQ(player.playerLayer()->lastFrame().size(), QSize(320, 240));

    // Whole seconds, each once, rising.
    QList<qint64> seconds;
    // Read before the end is reached, because the end adds a report of 0 that would break the
    // rising order.
    for (const auto& consume : node.consumed)
        seconds << consume.seconds;
    for (int i = 1; i < seconds.size(); ++i)
        EXPECT_EQ(seconds[i], seconds[i - 1] + 1) << seconds.size();

    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Finished); }, kTimeout));
    EXPECT_EQ(player.currentTimeMSecond(), 0);
    EXPECT_FALSE(player.playInProgress());
    EXPECT_EQ(node.consumed.last().msec, 0);
}

TEST_F(ReplayPlayerMedia, SeeksExactlyAndCorrections) {
    QWidget view;
    view.resize(160, 120);
    RecordingPlayerDelegate node;
    ZQRPlayer player(lesson->url(QStringLiteral("teacher.mp4")), &view, true);
    player.setDelegate(&node);
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Playable); }, kTimeout));
    player.addTimeTrace();
    player.play();
    // A forward seek while playing first stores a time one millisecond short, here 2999, so
    // reading exactly 3000 means a report from the target has been accepted.
    player.seekToTime(3);
    // The first picture after the seek is the one at the target, not the key
    // frame before it, and the time moves on from there.
    ASSERT_TRUE(TestSupport::waitFor([&] { return player.currentTimeMSecond() == 3000; }, kTimeout));
    ASSERT_TRUE(TestSupport::waitFor([&] { return player.lastFrameTimeMsec() >= 3000; }, kTimeout));
    // Paused first, so that the item's time still stands at 1000 after the wait for the picture.
    player.pause();
    // Unlike the seek, the correction stores its exact time at once, without waiting for a report.
    player.sychronizeToTime(1);
    EXPECT_EQ(player.currentTimeMSecond(), 1000);
    // Frames rarely fall exactly on the target; anything from 921 to 1079 counts as the picture at
    // second 1.
    ASSERT_TRUE(TestSupport::waitFor([&] { return qAbs(player.lastFrameTimeMsec() - 1000) < 80; }, kTimeout));
    EXPECT_EQ(player.currentItemTimeMSecond(), 1000);
}

// Played to its end, the stream goes back to the start as the screen asks,
// keeping its length; moved on and played, it plays from there to its end
// once more.
TEST_F(ReplayPlayerMedia, MovesAndPlaysAgainAfterItsEnd) {
    QWidget view;
    view.resize(160, 120);
    RecordingPlayerDelegate node;
    ZQRPlayer player(lesson->url(QStringLiteral("teacher.mp4")), &view, true);
    player.setDelegate(&node);
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Playable); }, kTimeout));
    player.addTimeTrace();
    player.play();
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Finished); }, kTimeout));
    // Shows that the last picture came from near the end, so the 0 awaited below can only come
    // from a new picture at the start.
    ASSERT_GE(player.lastFrameTimeMsec(), 3000);

    // The list already holds Playable from the opening; cleared, it can only show the one that
    // follows the move to the start.
    node.states.clear();
    player.pauseForWaiting();
    player.seekTo(0);
    // Checked right after the move and again once the stream is ready, so a length lost for a
    // moment would show too.
    EXPECT_EQ(player.duration(), 4000);
    EXPECT_TRUE(TestSupport::waitFor(
        [&] { return player.lastFrameTimeMsec() == 0 && node.states.contains(ZQRPlayer::Playable); },
        kTimeout))
        << player.lastFrameTimeMsec() << " " << qPrintable(node.events.join(", "));
    EXPECT_EQ(player.duration(), 4000);

    // Both lists start afresh, so the seconds and the Finished state below belong to the second
    // run alone.
    node.consumed.clear();
    node.states.clear();
    player.seekToTime(2);
    player.play();
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Finished); }, kTimeout))
        << player.lastFrameTimeMsec() << " " << qPrintable(node.events.join(", "));
    // From second 2 on, each once, then back to 0 at the end.
    QList<qint64> seconds;
    for (const auto& consume : node.consumed)
        seconds << consume.seconds;
    // The shortest valid run is 2, 3 and the closing 0. The loop below stops before the last entry
    // because that 0 does not follow on from 3.
    ASSERT_GE(seconds.size(), 3) << seconds.size();
    EXPECT_EQ(seconds.first(), 2);
    for (int i = 1; i < seconds.size() - 1; ++i)
        EXPECT_EQ(seconds[i], seconds[i - 1] + 1) << i;
    EXPECT_EQ(seconds.last(), 0);
}

TEST_F(ReplayPlayerMedia, StreamsThatCannotPlay) {
    struct Case {
        const char* name;
        QString text;
        uint state;
    };
    const Case cases[] = {
        {"missing on the server", lesson->url(QStringLiteral("absent.mp4")), ZQRPlayer::Failed},
        {"a text file", lesson->url(QStringLiteral("notes.txt")), ZQRPlayer::Failed},
        {"no address", QString(), ZQRPlayer::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlayerDelegate node;
        ZQRPlayer player(c.text, nullptr, false);
        player.setDelegate(&node);
        ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(c.state); }, kTimeout));
        // Playing a failed stream must neither change its state nor make it playable.
        player.play();
        EXPECT_EQ(player.playerState(), c.state);
        EXPECT_FALSE(node.states.contains(ZQRPlayer::Playable));
    }
}

TEST_F(ReplayPlayerMedia, ReloadPlaysAStreamThatFailedAtFirst) {
    // A copy left by an earlier run would let the first load succeed, and QFile::copy refuses to
    // overwrite an existing file.
    QFile::remove(lesson->path(QStringLiteral("late.mp4")));
    RecordingPlayerDelegate node;
    ZQRPlayer player(lesson->url(QStringLiteral("late.mp4")), nullptr, false);
    player.setDelegate(&node);
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Failed); }, kTimeout));
    ASSERT_TRUE(
        QFile::copy(lesson->path(QStringLiteral("teacher.mp4")), lesson->path(QStringLiteral("late.mp4"))));
    // Cleared so that the first entry is the None that the reload reports.
    node.states.clear();
    player.playerReload();
    ASSERT_TRUE(TestSupport::waitFor([&] { return node.states.contains(ZQRPlayer::Playable); }, kTimeout));
    EXPECT_EQ(node.states.first(), ZQRPlayer::None);
    // The failed load reported no length, so the single 4 comes from the reload.
    EXPECT_EQ(node.durations, (QList<qint64>{4}));
    player.play();
    ASSERT_TRUE(TestSupport::waitFor([&] { return player.mediaPlayer()->position() > 500; }, kTimeout));
}

} // namespace
