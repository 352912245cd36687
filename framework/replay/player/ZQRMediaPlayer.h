#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

// The media player under one replay player: it plays one recorded stream
// fetched over HTTP (or read from a file) and says how loading, buffering and
// playing go. Qt Multimedia stays in the media module, which makes these
// through its `Factory` part; tests put a scripted one in its place.
//
// Everything is reached and reported on the main thread.
class ZQRMediaPlayer : public QObject {
    Q_OBJECT
public:
    // How far the current stream is, as the media framework sees it.
    enum class Status {
        NoMedia,    // no stream
        Loading,    // opening the stream, nothing known yet
        Loaded,     // opened, not started
        Stalled,    // playing, the buffer ran dry
        Buffering,  // filling the buffer, possibly playing on what it has
                    // (how Qt's GStreamer back end tells of a dry buffer)
        Buffered,   // enough buffered to play on
        EndOfMedia, // played to its end, stays there
        Invalid,    // cannot be played
    };
    Q_ENUM(Status)

    // Each video frame as it is shown, with its time in the stream (ms).
    using FrameSink = std::function<void(const QImage& frame, qint64 timeMsec)>;

    class Factory;

    using QObject::QObject;

    // Opens the stream as a new item: what was known of the previous one is
    // dropped and reported no more. An empty URL leaves the player without one.
    virtual void setSource(const QUrl& url) = 0;
    virtual bool hasSource() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves to the time exactly, not to the nearest key frame.
    virtual void setPosition(qint64 msec) = 0;

    virtual qint64 position() const = 0;
    // 0 while unknown.
    virtual qint64 duration() const = 0;
    virtual Status status() const = 0;

    // Where the pictures go; none for a player of sound only.
    virtual void setFrameSink(FrameSink sink) = 0;

signals:
    void statusChanged(ZQRMediaPlayer::Status status);
    void durationChanged(qint64 msec);
    void positionChanged(qint64 msec);
    // The stream cannot be opened or decoded.
    void failed(const QString& reason);
};

class ZQRMediaPlayer::Factory {
public:
    static constexpr char PartName[] = "replay-player";

    virtual ~Factory() = default;
    virtual std::unique_ptr<ZQRMediaPlayer> makePlayer() = 0;
};
