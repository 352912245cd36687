#pragma once

#include <QtGlobal>

// What a replay player tells its node. Every report has a do-nothing default:
// a node listens only to what it needs.
class ZQRPlayerDelegate {
public:
    virtual ~ZQRPlayerDelegate() = default;

    // A new accepted time: whole seconds played, whole seconds of the stream,
    // milliseconds played. Called on the thread that set the time.
    virtual void playerConsume(qint64 seconds, qint64 totalSeconds, qint64 msec) {
        Q_UNUSED(seconds);
        Q_UNUSED(totalSeconds);
        Q_UNUSED(msec);
    }
    // The player's state (`ZQRPlayer::State`), on the main thread, also when
    // it repeats the last one.
    virtual void playerStateChanged(uint state) { Q_UNUSED(state); }
    // The stream's whole seconds, once its item is ready.
    virtual void playerDurationArrival(qint64 seconds) { Q_UNUSED(seconds); }
};
