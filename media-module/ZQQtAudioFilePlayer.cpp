/*
 * Plays sound held in memory by joining a QBuffer, a QAudioOutput and a QMediaPlayer, and passes
 * each call on to the player.
 */
#include "ZQQtAudioFilePlayer.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>

ZQQtAudioFilePlayer::ZQQtAudioFilePlayer(std::unique_ptr<QBuffer> data, const QUrl& fileUrl)
    : Player(fileUrl)
    , m_data(std::move(data))
    , m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    // QMediaPlayer reads the buffer without owning it; the URL only helps it recognise the kind of
    // file.
    m_player->setSourceDevice(m_data.get(), fileUrl);
}

ZQQtAudioFilePlayer::~ZQQtAudioFilePlayer() {
    // The player lets go of the data before the buffer goes.
    m_player.reset();
}

void ZQQtAudioFilePlayer::play() {
    m_player->play();
}

void ZQQtAudioFilePlayer::pause() {
    m_player->pause();
}

bool ZQQtAudioFilePlayer::isPlaying() const {
    // False when paused, and also once playback has reached the end.
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

std::unique_ptr<ZMKAudioPlayer::Player> ZQQtAudioFilePlayerFactory::makePlayer(std::unique_ptr<QBuffer> data,
                                                                               const QUrl& fileUrl) {
    return std::make_unique<ZQQtAudioFilePlayer>(std::move(data), fileUrl);
}
