/*
 * Plays one stream at a time, replacing the QMediaPlayer underneath whenever a source is set or an
 * ended stream is used again. setSource() and reopen() both go through open(), which drops the old
 * player, wires a fresh one and starts loading. While a reopened stream loads, m_reopenedAt (-1
 * when nothing is pending) and m_playWhenReopened hold the caller's wishes; play(), pause() and
 * setPosition() change those instead of the player, and the LoadedMedia handler applies them.
 */
#include "ZQQtReplayMediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <utility>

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
    // Reached only by a value outside the enumerators above; without a default case the compiler
    // can still warn when one is missing.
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
    // Disconnected before stop(), so that the status and position changes stop() causes do not
    // reach this object's listeners.
    m_player->disconnect(this);
    if (m_videoSink)
        m_videoSink->disconnect(this);
    m_player->stop();
    // The player goes before the sink, because it holds a plain pointer to it.
    m_player.reset();
    m_videoSink.reset();
}

void ZQQtReplayMediaPlayer::setSource(const QUrl& url) {
    m_source = url;
    // Only a new source forgets the length; reopen() calls open() directly and so keeps it.
    m_knownDuration = 0;
    open(url);
}

void ZQQtReplayMediaPlayer::open(const QUrl& url) {
    dropPlayer();
    m_ended = false;
    m_reopenedAt = -1;
    m_playWhenReopened = false;
    if (url.isEmpty())
        return;
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    // The video sink exists only if a frame sink was set before the stream was opened. The handler
    // looks up m_frameSink for each picture, so a later replacement takes effect at once.
    if (m_frameSink) {
        m_videoSink = std::make_unique<QVideoSink>();
        connect(m_videoSink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // startTime() is in microseconds and the sink gets milliseconds: 40000 becomes 40.
            if (m_frameSink && frame.isValid())
                m_frameSink(frame.toImage(), frame.startTime() / 1000);
        });
        m_player->setVideoSink(m_videoSink.get());
    }
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // From here until the next open(), play() and setPosition() go through reopen().
                if (status == QMediaPlayer::EndOfMedia)
                    m_ended = true;
                emit statusChanged(statusOf(status));
                if (status == QMediaPlayer::LoadedMedia && m_reopenedAt >= 0) {
                    // Both wishes are cleared as they are taken, so a later LoadedMedia does not
                    // move the stream again and position() reads from the player.
                    const qint64 at = std::exchange(m_reopenedAt, -1);
                    const bool play = std::exchange(m_playWhenReopened, false);
                    if (at > 0)
                        m_player->setPosition(at);
                    if (play)
                        m_player->play();
                    else if (at == 0)
                        // Paused rather than stopped, it shows its first picture.
                        m_player->pause();
                }
            });
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, [this](qint64 msec) {
        // A fresh player may report 0 before it knows its length; duration() then passes on the
        // known one, say 90000, instead.
        if (msec > 0)
            m_knownDuration = msec;
        emit durationChanged(duration());
    });
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, &ZQRMediaPlayer::positionChanged);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error != QMediaPlayer::NoError)
                    emit failed(text);
            });
    m_player->setSource(url);
}

void ZQQtReplayMediaPlayer::reopen(qint64 msec) {
    open(m_source);
    // Set after open(), which resets it to -1. Listeners hear of the new place at once, before the
    // stream has loaded.
    m_reopenedAt = msec;
    emit positionChanged(msec);
}

bool ZQQtReplayMediaPlayer::hasSource() const {
    return m_player != nullptr;
}

void ZQQtReplayMediaPlayer::play() {
    if (!m_player)
        return;
    if (m_ended)
        reopen(0);
    // Also true right after the reopen(0) above: playing then waits for LoadedMedia.
    if (m_reopenedAt >= 0)
        m_playWhenReopened = true;
    else
        m_player->play();
}

void ZQQtReplayMediaPlayer::pause() {
    // An ended stream stands still already.
    if (!m_player || m_ended)
        return;
    if (m_reopenedAt >= 0)
        m_playWhenReopened = false;
    else
        m_player->pause();
}

void ZQQtReplayMediaPlayer::setPosition(qint64 msec) {
    if (!m_player)
        return;
    if (m_ended)
        reopen(msec);
    else if (m_reopenedAt >= 0)
        m_reopenedAt = msec;
    else
        m_player->setPosition(msec);
}

qint64 ZQQtReplayMediaPlayer::position() const {
    if (!m_player)
        return 0;
    // While a reopened stream loads, the place asked for is given, since the new player still
    // stands at its start.
    return m_reopenedAt >= 0 ? m_reopenedAt : m_player->position();
}

qint64 ZQQtReplayMediaPlayer::duration() const {
    if (!m_player)
        return 0;
    // The same stream opened again has the length it had.
    return m_player->duration() > 0 ? m_player->duration() : m_knownDuration;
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
