/*
 * Declares a player for sound held in memory and the factory that makes it.
 */
#pragma once

#include "classroom/audio/ZMKAudioPlayer.h"

class QAudioOutput;
class QMediaPlayer;

// A player of a file read into memory, through QMediaPlayer.
class ZQQtAudioFilePlayer : public ZMKAudioPlayer::Player {
public:
    ZQQtAudioFilePlayer(std::unique_ptr<QBuffer> data, const QUrl& fileUrl);
    ~ZQQtAudioFilePlayer() override;

    void play() override;
    void pause() override;
    bool isPlaying() const override;

private:
    std::unique_ptr<QBuffer> m_data;
    std::unique_ptr<QAudioOutput> m_output;
    // Declared last because it uses the buffer and the output without owning them: members are
    // destroyed in reverse order.
    std::unique_ptr<QMediaPlayer> m_player;
};

class ZQQtAudioFilePlayerFactory : public ZMKAudioPlayer::PlayerFactory {
public:
    std::unique_ptr<ZMKAudioPlayer::Player> makePlayer(std::unique_ptr<QBuffer> data,
                                                       const QUrl& fileUrl) override;
};
