/*
 * Tests the player's own rules on seeking, time reports, states and reloading, with a scripted
 * media player in place of a real one. The player gets its media player from a factory, and the
 * fixture keeps a pointer to what the factory made, so a test can push positions, lengths and
 * statuses in at one end and read the node's records at the other. Times are stored and reported
 * at once, but states travel through the event loop, so queued events have to be delivered before
 * the states are compared.
 */
#include "replay/player/ZQRPlayer.h"
#include "ReplayPlayerFakes.h"
#include "TestSupport.h"
#include "platform/rtc/ZQRtcVideoWidget.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ReplayTest;
using Status = ZQRMediaPlayer::Status;

namespace {

// A player over a scripted media player, with its node.
struct PlayerFixture {
    // Builds the player, attaches the node and delivers the first report, so a node's event list
    // begins with the player's initial state. The factory captures this and the player is given
    // the address of node, so a fixture must stay where it was built.
    explicit PlayerFixture(const QString& text = QStringLiteral("http://127.0.0.1:9/teacher.mp4"),
                           QWidget* view = nullptr, bool render = false) {
        player = std::make_unique<ZQRPlayer>(text, view, render, false,
                                             [this]() -> std::unique_ptr<ZQRMediaPlayer> {
                                                 auto made = std::make_unique<ScriptedMediaPlayer>();
                                                 // The player takes ownership of the object; this
                                                 // pointer only watches it. It stays null when the
                                                 // player never calls the factory, which the address
                                                 // tests rely on.
                                                 media = made.get();
                                                 return made;
                                             });
        player->setDelegate(&node);
        deliverReports();
    }
    // State reports travel through the event loop.
    static void deliverReports() { TestSupport::deliverQueuedEvents(); }

    // Declared before player, so it is destroyed after it.
    RecordingPlayerDelegate node;
    ScriptedMediaPlayer* media = nullptr;
    std::unique_ptr<ZQRPlayer> player;
};

// While playing, a seek stores a time one millisecond off the target, on the side it came from,
// and drops late reports from the old place. Going from 5 to 60 stores 59999, so 5000 is dropped
// and 60000 taken; going from 60 to 10 stores 10001, so 61000 is dropped and 10000 taken.
TEST(ReplayPlayer, SeeksDropTimesFromBeforeTheSeek) {
    struct Report {
        qint64 msec;
        bool accepted;
    };
    struct Case {
        const char* name;
        qint64 fromSecond;
        bool playing;
        qint64 toSecond;
        // The mode right after the seek; an accepted report brings it back to Normal.
        uint mode;
        qint64 stored;
        std::vector<Report> reports;
    };
    // The paused case stores the same 59999 as the playing one but stays in Normal mode.
    const Case cases[] = {
        {"forward while playing",
         5,
         true,
         60,
         ZQRPlayer::AfterForwardSeek,
         59999,
         {{5000, false}, {60000, true}}},
        {"forward while paused", 5, false, 60, ZQRPlayer::Normal, 59999, {{60000, true}}},
        {"backward while playing",
         60,
         true,
         10,
         ZQRPlayer::AfterBackwardSeek,
         10001,
         {{61000, false}, {10000, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture f;
        f.media->open(100000);
        // Without the trace an accepted report would not reach the node and could not be counted.
        f.player->addTimeTrace();
        // Puts the player at the starting second exactly, with no offset, so the direction of the
        // seek that follows is certain.
        f.player->sychronizeToTime(c.fromSecond);
        ASSERT_EQ(f.player->currentTimeMSecond(), c.fromSecond * 1000);
        if (c.playing)
            f.player->play();
        // Only reports made after the seek may count towards the single entry expected below.
        f.node.consumed.clear();

        f.player->seekToTime(c.toSecond);
        EXPECT_EQ(f.player->playerMode(), c.mode);
        EXPECT_EQ(f.player->currentTimeMSecond(), c.stored);
        // The one millisecond offset is kept inside the player; the media player is sent to the
        // exact target.
        EXPECT_EQ(f.media->positions.last(), c.toSecond * 1000);
        for (const Report& report : c.reports) {
            f.media->setPositionReport(report.msec);
            if (report.accepted) {
                ASSERT_EQ(f.node.consumed.size(), 1);
                EXPECT_EQ(f.node.consumed.last(),
                          (RecordingPlayerDelegate::Consume{report.msec / 1000, 100, report.msec}));
                EXPECT_EQ(f.player->playerMode(), ZQRPlayer::Normal);
            } else {
                EXPECT_TRUE(f.node.consumed.isEmpty()) << report.msec;
                EXPECT_EQ(f.player->currentTimeMSecond(), c.stored);
            }
        }
    }
}

// A correction always moves the media player here, but its time is stored only if it does not fall
// behind the pending seek. With 59999 stored for the seek to 60, second 30 leaves that time alone,
// while second 61 is stored as 61000 and ends the seek.
TEST(ReplayPlayer, CorrectionAgainstAPendingSeekIsNotStored) {
    PlayerFixture f;
    f.media->open(100000);
    f.player->play();
    f.player->seekToTime(60);
    f.player->sychronizeToTime(30);
    EXPECT_EQ(f.player->currentTimeMSecond(), 59999);
    EXPECT_EQ(f.media->positions, (QList<qint64>{60000, 30000}));
    f.player->sychronizeToTime(61);
    EXPECT_EQ(f.player->currentTimeMSecond(), 61000);
    EXPECT_EQ(f.player->playerMode(), ZQRPlayer::Normal);
}

// The fraction applies to the length in whole seconds: 90900 ms counts as 90 s, so 0.5 gives 45000
// and not 45450. The stored time is then one millisecond short, as for other forward seeks.
TEST(ReplayPlayer, SeekToAFractionTargetsAWholeSecond) {
    PlayerFixture f;
    f.media->open(90900);
    f.player->play();
    f.player->seekTo(0.5);
    // 90 s of stream, half of it truncated.
    EXPECT_EQ(f.media->positions.last(), 45000);
    EXPECT_EQ(f.player->playerMode(), ZQRPlayer::AfterForwardSeek);
    EXPECT_EQ(f.player->currentTimeMSecond(), 44999);
}

TEST(ReplayPlayer, TimeTraceReportsEachWholeSecondOnceUpToTheLength) {
    PlayerFixture f;
    f.media->open(90900);
    EXPECT_EQ(f.player->duration(), 90000);
    f.player->addTimeTrace();
    f.player->play();
    // 1200 and 1900 fall in second 1, already told, and 90500 and 90900 in second 90. The jump
    // from 2050 to 90000 is not filled in, so the node hears 1, 2 and 90.
    for (qint64 msec : {1000, 1200, 1900, 2050, 90000, 90500, 90900})
        f.media->setPositionReport(msec);
    QList<qint64> seconds;
    for (const auto& consume : f.node.consumed)
        seconds << consume.seconds;
    EXPECT_EQ(seconds, (QList<qint64>{1, 2, 90}));
    EXPECT_EQ(f.node.consumed.last(), (RecordingPlayerDelegate::Consume{90, 90, 90000}));

    // A player without the trace reports no time on its own.
    PlayerFixture student;
    student.media->open(90900);
    student.media->setPositionReport(3000);
    EXPECT_TRUE(student.node.consumed.isEmpty());
}

// What the media framework says, and what the node hears.
TEST(ReplayPlayer, StatesFollowTheStream) {
    struct Step {
        // Empty for a step in which only the length changes.
        std::optional<Status> status;
        // In milliseconds; 0 means the step leaves the length alone.
        qint64 duration;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList events;
    };
    // Lengths are cut to whole seconds, so 20400 is told as 20. A stream loaded without a length
    // waits for one further word: a new length is used, while a new status makes it go on with
    // length 0.
    const Case cases[] = {
        {"length before the state, loaded keeps up",
         {{Status::Loading, 0}, {Status::Loaded, 20400}},
         {"state 0", "duration 20", "state 1"}},
        {"status before the length waits for it",
         {{Status::Loaded, 0}, {std::nullopt, 20000}},
         {"state 0", "duration 20", "state 1"}},
        {"buffered before it has loaded still waits for the length",
         {{Status::Buffering, 0}, {Status::Buffered, 0}, {Status::Loaded, 0}, {std::nullopt, 20000}},
         {"state 0", "duration 20", "state 1"}},
        {"loaded without a length, what it says next goes on at length 0",
         {{Status::Loaded, 0}, {Status::Buffered, 0}},
         {"state 0", "duration 0", "state 1"}},
        {"loaded without a length, then buffering",
         {{Status::Loaded, 0}, {Status::Buffering, 0}, {Status::Buffered, 0}},
         {"state 0", "duration 0", "state 2", "state 1"}},
        {"buffering when ready, then every change, repeats too",
         {{Status::Buffering, 20000},
          {Status::Buffered, 0},
          {Status::Buffering, 0},
          {Status::Buffered, 0},
          {Status::Buffered, 0}},
         {"state 0", "duration 20", "state 2", "state 1", "state 2", "state 1", "state 1"}},
        {"a stall empties the buffer",
         {{Status::Loaded, 20000}, {Status::Stalled, 0}, {Status::Buffered, 0}},
         {"state 0", "duration 20", "state 1", "state 2", "state 1"}},
        {"nothing before the stream is known", {{Status::Stalled, 0}, {Status::Buffering, 0}}, {"state 0"}},
        {"a stream that cannot play fails once and stays failed",
         {{Status::Invalid, 0}, {Status::Loaded, 20000}},
         {"state 0", "state 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture f;
        for (const Step& step : c.steps) {
            // The length goes in before the status, so a step holding both gives a stream whose
            // length is known when its status changes.
            if (step.duration)
                f.media->setDuration(step.duration);
            if (step.status)
                f.media->setStatus(*step.status);
        }
        // Delivered only after the last step, so every report has to carry the state it was made
        // with; reading the current state on delivery would repeat the last one.
        f.deliverReports();
        EXPECT_EQ(f.node.events, c.events);
    }
}

TEST(ReplayPlayer, FailedStreamDoesNotPlayUntilReloaded) {
    PlayerFixture f;
    emit f.media->failed(QStringLiteral("404"));
    f.deliverReports();
    // The scripted player counts the calls to play, so 0 shows that the request was stopped before
    // it got there.
    f.player->play();
    EXPECT_EQ(f.media->plays, 0);
    EXPECT_EQ(f.player->playerState(), ZQRPlayer::Failed);

    f.player->playerReload();
    f.deliverReports();
    // The second source is recorded by the same scripted player, so the reload reuses it and sets
    // the address again.
    EXPECT_EQ(f.media->sources.size(), 2);
    EXPECT_EQ(f.media->sources.last(), f.player->url());
    f.media->open(20000);
    f.player->play();
    EXPECT_EQ(f.media->plays, 1);
    f.deliverReports();
    // The old item's end is reported (0), and the new one's length again.
    EXPECT_EQ(f.node.events, (QStringList{"state 0", "state 3", "state 0", "duration 20", "state 1"}));
}

// The time is put back to 0 before the end is told, so a node that hears state 4 already reads the
// start as the current time.
TEST(ReplayPlayer, EndReturnsTheTimeToTheStart) {
    PlayerFixture f;
    f.media->open(20000);
    f.deliverReports();
    f.player->addTimeTrace();
    f.player->play();
    f.media->setPositionReport(19000);
    f.media->setStatus(Status::EndOfMedia);
    f.deliverReports();
    EXPECT_FALSE(f.player->playInProgress());
    EXPECT_EQ(f.player->currentTimeMSecond(), 0);
    EXPECT_EQ(f.node.events,
              (QStringList{"state 0", "duration 20", "state 1", "time 19000", "time 0", "state 4"}));
}

TEST(ReplayPlayer, AddressesThatCannotPlay) {
    // No address: failed, heard by the node as soon as it takes the player.
    PlayerFixture none{QString()};
    // Null means that the factory was not called: without an address no media player is asked for.
    EXPECT_EQ(none.media, nullptr);
    none.deliverReports();
    EXPECT_EQ(none.node.states, (QList<uint>{ZQRPlayer::Failed}));
    // With no media player behind it, seeking and playing must leave the time and the length at 0.
    none.player->seekToTime(5);
    none.player->play();
    EXPECT_EQ(none.player->currentTimeMSecond(), 0);
    EXPECT_EQ(none.player->duration(), 0);

    // Text that is no address: no stream at all, the state stays 0.
    for (const char* text : {"not a url", "http://exa mple.com/x.mp4"}) {
        PlayerFixture bad{QString::fromLatin1(text)};
        bad.deliverReports();
        EXPECT_EQ(bad.media, nullptr) << text;
        EXPECT_EQ(bad.node.states, (QList<uint>{ZQRPlayer::None})) << text;
    }

    // No media module: failed rather than waiting for ever.
    RecordingPlayerDelegate node;
    ZQRPlayer player(QStringLiteral("http://127.0.0.1:9/t.mp4"), nullptr, false, false,
                     [] { return nullptr; });
    // The node is attached after the failure in the constructor and still hears it, because the
    // report is delivered later.
    player.setDelegate(&node);
    QCoreApplication::processEvents();
    EXPECT_EQ(node.states, (QList<uint>{ZQRPlayer::Failed}));
}

// Without the media module the stream failed; a reload asks for a media
// player again.
TEST(ReplayPlayer, ReloadAsksForAMediaPlayerAgain) {
    struct Case {
        const char* name;
        bool moduleComes;
        // A reload that finds no media player tells only the failure, without a None before it.
        QList<uint> statesAfterReload;
    };
    const Case cases[] = {
        {"still none: the failure is told again", false, {ZQRPlayer::Failed}},
        {"one comes: the stream opens and is timed", true, {ZQRPlayer::None, ZQRPlayer::Playable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory reads this flag by reference at each call, so setting it before the reload
        // changes what the player is given next.
        bool module = false;
        ScriptedMediaPlayer* media = nullptr;
        RecordingPlayerDelegate node;
        ZQRPlayer player(QStringLiteral("http://127.0.0.1:9/t.mp4"), nullptr, false, false,
                         [&]() -> std::unique_ptr<ZQRMediaPlayer> {
                             if (!module)
                                 return nullptr;
                             auto made = std::make_unique<ScriptedMediaPlayer>();
                             media = made.get();
                             return made;
                         });
        player.setDelegate(&node);
        // Asked for while there is no media player yet; the one that comes with the reload must be
        // timed all the same.
        player.addTimeTrace();
        QCoreApplication::processEvents();
        ASSERT_EQ(node.states, (QList<uint>{ZQRPlayer::Failed}));

        node.states.clear();
        module = c.moduleComes;
        player.playerReload();
        // Still null in the first case, where there is nothing to drive and only the repeated
        // failure is checked.
        if (media) {
            EXPECT_EQ(media->source, player.url());
            media->open(20000);
            player.play();
            EXPECT_EQ(media->plays, 1);
            media->setPositionReport(1000);
            EXPECT_EQ(player.currentTimeMSecond(), 1000);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(node.states, c.statesAfterReload);
    }
}

// The player must notice by itself that its node was destroyed: nobody calls setDelegate again,
// yet delegate() has to read null.
TEST(ReplayPlayer, ReportsStopWhenTheNodeIsGone) {
    PlayerFixture f;
    auto node = std::make_unique<RecordingPlayerDelegate>();
    f.player->setDelegate(node.get());
    f.media->open(20000);
    // Destroyed while the reports from open are still queued, so delivering them would reach a
    // dead object if the player kept a plain pointer.
    node.reset();
    f.deliverReports();
    // New reports and a correction made after the node has gone must pass without a listener too.
    f.media->setStatus(Status::Buffered);
    f.player->sychronizeToTime(4);
    f.deliverReports();
    EXPECT_EQ(f.player->delegate(), nullptr);
}

TEST(ReplayPlayer, PicturesFillTheViewCropped) {
    QWidget view;
    view.resize(160, 90);
    PlayerFixture f{QStringLiteral("http://127.0.0.1:9/t.mp4"), &view, true};
    ZQRtcVideoWidget* layer = f.player->playerLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->parentWidget(), &view);
    // The layer takes the whole view when it is made and afterwards follows the rectangle given to
    // refreshRenderView.
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 160, 90));
    ASSERT_TRUE(f.media->frameSink);
    // A 4:3 picture for a 16:9 view, so it cannot fill the view without being cropped.
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The frame and its time go in directly, as a decoder would hand them over, and both can be
    // read back at once.
    f.media->frameSink(frame, 4040);
    EXPECT_EQ(f.player->lastFrameTimeMsec(), 4040);
    EXPECT_EQ(layer->lastFrame().toImage(), frame);
    EXPECT_EQ(layer->renderMode(), ZQRtcVideoRenderTarget::Hidden);
    f.player->refreshRenderView(QRectF(0, 0, 80, 45));
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 80, 45));

    // Sound only: no layer.
    PlayerFixture audio{QStringLiteral("http://127.0.0.1:9/a.m4a"), &view, false};
    EXPECT_EQ(audio.player->playerLayer(), nullptr);
    EXPECT_FALSE(audio.media->frameSink);
}

} // namespace
