#pragma once

#include "replay/player/ZQRMediaPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// A recorded stream through QMediaPlayer (GStreamer underneath). Each new
// item gets a fresh QMediaPlayer: a pipeline that has failed does not always
// open the next stream, and the old one's late signals must not count.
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
    void dropPlayer();

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QVideoSink> m_videoSink;
    std::unique_ptr<QMediaPlayer> m_player;
    FrameSink m_frameSink;
};

class ZQQtReplayMediaPlayerFactory : public ZQRMediaPlayer::Factory {
public:
    std::unique_ptr<ZQRMediaPlayer> makePlayer() override;
};
