/*
 * Reads a local audio file whole into memory and hands it to the media module's factory for a
 * player. Playing by URL makes that player once, and play, pause and isPlaying then work on it,
 * doing nothing or giving false while there is none.
 */
#include "ZMKAudioPlayer.h"

#include "platform/media/ZQMediaModule.h"

#include <QBuffer>
#include <QFile>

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
    // The buffer is already open for reading when the factory takes ownership of it.
    PlayerFactory* factory = ZQMediaModule::shared().part<PlayerFactory>();
    return factory ? factory->makePlayer(std::move(data), fileUrl) : nullptr;
}

void ZMKAudioPlayer::playItemAt(const QUrl& fileUrl) {
    // A failed creation leaves this null, so the next request tries again.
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
