#pragma once

#include "replay/player/ZQRMediaPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// A recorded stream through QMediaPlayer (GStreamer underneath). Each new
// item gets a fresh QMediaPlayer: a pipeline that has failed does not always
// open the next stream, and the old one's late signals must not count.
//
// A pipeline that has played to its end is never paused, moved or played
// again: Qt flushes and seeks it back to the start for each, and GStreamer's
// HTTP source (libsoup 3) then now and then crashes on its own thread while
// it closes the finished request's stream. A stream asked to move or play
// after its end is opened again in a fresh QMediaPlayer, which goes where it
// was asked once it has loaded.
class ZQQtReplayMediaPlayer : public ZQRMediaPlayer {
    Q_OBJECT
public:
    ZQQtReplayMediaPlayer();
    ~ZQQtReplayMediaPlayer() override;

    void setSource(const QUrl& url) override;
    bool hasSource() const override;
    void play() override;
    void pause() override;
    void setPosition(qint64 msec) override;
    qint64 position() const override;
    qint64 duration() const override;
    Status status() const override;
    void setFrameSink(FrameSink sink) override;

private:
    void open(const QUrl& url);
    void dropPlayer();
    // Opens the ended stream again, to stand at `msec` once loaded.
    void reopen(qint64 msec);

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QVideoSink> m_videoSink;
    std::unique_ptr<QMediaPlayer> m_player;
    FrameSink m_frameSink;
    QUrl m_source;
    bool m_ended = false;
    // Of a stream opened again after its end, until it has loaded: where it
    // goes and whether it plays then.
    qint64 m_reopenedAt = -1;
    bool m_playWhenReopened = false;
    // The stream's length as last known, kept while it opens again.
    qint64 m_knownDuration = 0;
};

class ZQQtReplayMediaPlayerFactory : public ZQRMediaPlayer::Factory {
public:
    std::unique_ptr<ZQRMediaPlayer> makePlayer() override;
};
