/*
 * Fakes for both sides of a replay player: the media backend below it and the delegate above it.
 * The player's calls on ScriptedMediaPlayer are only recorded, and nothing progresses until the
 * test reports a status, duration or position, which is emitted as a signal. What the player makes
 * of that arrives at RecordingPlayerDelegate.
 */
#pragma once

#include "replay/player/ZQRMediaPlayer.h"
#include "replay/player/ZQRPlayerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace ReplayTest {

// A media player the test drives: it says what the test tells it to and
// keeps what it was asked to do.
class ScriptedMediaPlayer : public ZQRMediaPlayer {
public:
    // Changes the status silently: no signal is emitted until the test calls setStatus. An empty
    // URL means no media, and length and position start again from 0.
    void setSource(const QUrl& url) override {
        source = url;
        sources << url;
        m_status = url.isEmpty() ? Status::NoMedia : Status::Loading;
        m_duration = 0;
        m_position = 0;
    }
    bool hasSource() const override { return !source.isEmpty(); }
    void play() override {
        ++plays;
        playing = true;
    }
    void pause() override {
        ++pauses;
        playing = false;
    }
    // Only notes the request; position() keeps its old value until the test calls
    // setPositionReport, so a seek can be left pending.
    void setPosition(qint64 msec) override { positions << msec; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    Status status() const override { return m_status; }
    void setFrameSink(FrameSink sink) override { frameSink = std::move(sink); }

    // What the media framework would report.
    void setStatus(Status status) {
        m_status = status;
        emit statusChanged(status);
    }
    void setDuration(qint64 msec) {
        m_duration = msec;
        emit durationChanged(msec);
    }
    void setPositionReport(qint64 msec) {
        m_position = msec;
        emit positionChanged(msec);
    }
    // Ready with the length known, as a stream that has opened.
    void open(qint64 durationMsec, Status status = Status::Loaded) {
        // Length before status, so a slot that reacts to Loaded can already read duration().
        setDuration(durationMsec);
        setStatus(status);
    }

    QUrl source;
    QList<QUrl> sources;
    QList<qint64> positions;
    int plays = 0;
    int pauses = 0;
    bool playing = false;
    FrameSink frameSink;

private:
    Status m_status = Status::NoMedia;
    qint64 m_duration = 0;
    qint64 m_position = 0;
};

// A node that keeps every report of its player.
class RecordingPlayerDelegate : public QObject, public ZQRPlayerDelegate {
public:
    struct Consume {
        qint64 seconds;
        qint64 total;
        qint64 msec;
        bool operator==(const Consume&) const = default;
    };
    void playerConsume(qint64 seconds, qint64 totalSeconds, qint64 msec) override {
        consumed << Consume{seconds, totalSeconds, msec};
        events << QStringLiteral("time %1").arg(msec);
    }
    void playerStateChanged(uint state) override {
        states << state;
        events << QStringLiteral("state %1").arg(state);
    }
    void playerDurationArrival(qint64 seconds) override {
        durations << seconds;
        events << QStringLiteral("duration %1").arg(seconds);
    }

    QList<Consume> consumed;
    QList<uint> states;
    QList<qint64> durations;
    // Holds all kinds of report in one sequence, which the separate lists cannot show. A report at
    // 3200 ms is entered as "time 3200".
    QStringList events;
};

} // namespace ReplayTest
