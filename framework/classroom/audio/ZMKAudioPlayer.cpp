#include "ZMKAudioPlayer.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QMediaPlayer>

ZMKAudioPlayer::ZMKAudioPlayer(QObject* parent)
    : QObject(parent) {}

ZMKAudioPlayer::~ZMKAudioPlayer() = default;

std::unique_ptr<ZMKAudioPlayer::Player> ZMKAudioPlayer::createPlayer(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile())
        return nullptr;
    QFile file(fileUrl.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto data = std::make_unique<QBuffer>();
    data->setData(file.readAll());
    if (data->data().isEmpty() || !data->open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_unique<Player>(std::move(data), fileUrl);
}

void ZMKAudioPlayer::playItemAt(const QUrl& fileUrl) {
    if (!m_player)
        m_player = createPlayer(fileUrl);
    play();
}

void ZMKAudioPlayer::play() {
    if (m_player)
        m_player->play();
}

void ZMKAudioPlayer::pause() {
    if (m_player)
        m_player->pause();
}

bool ZMKAudioPlayer::isPlaying() const {
    return m_player && m_player->isPlaying();
}

void ZMKAudioPlayer::setPlayer(std::unique_ptr<Player> player) {
    m_player = std::move(player);
}

ZMKAudioPlayer::Player::Player(std::unique_ptr<QBuffer> data, const QUrl& fileUrl)
    : m_data(std::move(data))
    , m_fileUrl(fileUrl)
    , m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    m_player->setSourceDevice(m_data.get(), fileUrl);
}

ZMKAudioPlayer::Player::~Player() {
    // The player lets go of the data before the buffer goes.
    m_player.reset();
}

void ZMKAudioPlayer::Player::play() {
    m_player->play();
}

void ZMKAudioPlayer::Player::pause() {
    m_player->pause();
}

bool ZMKAudioPlayer::Player::isPlaying() const {
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}
