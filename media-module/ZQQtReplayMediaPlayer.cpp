#include "ZQQtReplayMediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

ZQRMediaPlayer::Status statusOf(QMediaPlayer::MediaStatus status) {
    using Status = ZQRMediaPlayer::Status;
    switch (status) {
    case QMediaPlayer::NoMedia:
        return Status::NoMedia;
    case QMediaPlayer::LoadingMedia:
        return Status::Loading;
    case QMediaPlayer::LoadedMedia:
        return Status::Loaded;
    case QMediaPlayer::StalledMedia:
        return Status::Stalled;
    case QMediaPlayer::BufferingMedia:
        return Status::Buffering;
    case QMediaPlayer::BufferedMedia:
        return Status::Buffered;
    case QMediaPlayer::EndOfMedia:
        return Status::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
        return Status::Invalid;
    }
    return Status::Invalid;
}

} // namespace

ZQQtReplayMediaPlayer::ZQQtReplayMediaPlayer()
    : m_output(std::make_unique<QAudioOutput>()) {}

ZQQtReplayMediaPlayer::~ZQQtReplayMediaPlayer() {
    dropPlayer();
}

void ZQQtReplayMediaPlayer::dropPlayer() {
    if (!m_player)
        return;
    m_player->disconnect(this);
    if (m_videoSink)
        m_videoSink->disconnect(this);
    m_player->stop();
    m_player.reset();
    m_videoSink.reset();
}

void ZQQtReplayMediaPlayer::setSource(const QUrl& url) {
    dropPlayer();
    if (url.isEmpty())
        return;
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    if (m_frameSink) {
        m_videoSink = std::make_unique<QVideoSink>();
        connect(m_videoSink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (m_frameSink && frame.isValid())
                m_frameSink(frame.toImage(), frame.startTime() / 1000);
        });
        m_player->setVideoSink(m_videoSink.get());
    }
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { emit statusChanged(statusOf(status)); });
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, &ZQRMediaPlayer::durationChanged);
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, &ZQRMediaPlayer::positionChanged);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error != QMediaPlayer::NoError)
                    emit failed(text);
            });
    m_player->setSource(url);
}

bool ZQQtReplayMediaPlayer::hasSource() const {
    return m_player != nullptr;
}

void ZQQtReplayMediaPlayer::play() {
    if (m_player)
        m_player->play();
}

void ZQQtReplayMediaPlayer::pause() {
    if (m_player)
        m_player->pause();
}

void ZQQtReplayMediaPlayer::setPosition(qint64 msec) {
    if (m_player)
        m_player->setPosition(msec);
}

qint64 ZQQtReplayMediaPlayer::position() const {
    return m_player ? m_player->position() : 0;
}

qint64 ZQQtReplayMediaPlayer::duration() const {
    return m_player ? m_player->duration() : 0;
}

ZQRMediaPlayer::Status ZQQtReplayMediaPlayer::status() const {
    return m_player ? statusOf(m_player->mediaStatus()) : Status::NoMedia;
}

void ZQQtReplayMediaPlayer::setFrameSink(FrameSink sink) {
    m_frameSink = std::move(sink);
}

std::unique_ptr<ZQRMediaPlayer> ZQQtReplayMediaPlayerFactory::makePlayer() {
    return std::make_unique<ZQQtReplayMediaPlayer>();
}
