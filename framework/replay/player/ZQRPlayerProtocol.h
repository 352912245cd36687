#pragma once

#include <QRectF>
#include <QtGlobal>

// What a replay player and its node both answer: the node passes most of it
// on to its player.
class ZQRPlayerProtocol {
public:
    virtual ~ZQRPlayerProtocol() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void pauseForSeeking() = 0;
    virtual void playAfterSeeking() = 0;
    virtual void pauseForWaiting() = 0;
    virtual void playAfterWaiting() = 0;
    virtual void stop() = 0;
    // A fraction of the stream.
    virtual void seekTo(double fraction) = 0;
    // Whole seconds.
    virtual void seekToTime(qint64 seconds) = 0;
    // Whole seconds, against the master's time.
    virtual void sychronizeToTime(qint64 seconds) = 0;
    // Whole seconds played.
    virtual qint64 currentTime() const = 0;
    virtual qint64 currentTimeMSecond() const = 0;
    // The stream's own position, in whole seconds as milliseconds.
    virtual qint64 currentItemTimeMSecond() = 0;
    // Milliseconds, whole seconds only.
    virtual qint64 duration() const = 0;
    virtual void addTimeTrace() = 0;
    virtual void playerReload() = 0;
    // Milliseconds of the master; only a node acts on it.
    virtual void synchronouseIfNeedAt(qint64 msec) { Q_UNUSED(msec); }
    virtual void refreshRenderView(const QRectF& rect) = 0;
};
