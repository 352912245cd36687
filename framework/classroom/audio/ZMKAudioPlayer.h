#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

// A player of one audio file: the first file it is asked to play is read
// whole and kept; later requests play that same file again. Nothing in the
// program makes one.
class ZMKAudioPlayer : public QObject {
    Q_OBJECT
public:
    // The file's player, the file read into memory; none when it cannot be read.
    class Player;

    explicit ZMKAudioPlayer(QObject* parent = nullptr);
    ~ZMKAudioPlayer() override;

    static std::unique_ptr<Player> createPlayer(const QUrl& fileUrl);

    // Makes the player of the file on first use, then plays it.
    void playItemAt(const QUrl& fileUrl);
    void play();
    void pause();
    bool isPlaying() const;

    Player* player() const { return m_player.get(); }
    void setPlayer(std::unique_ptr<Player> player);

private:
    std::unique_ptr<Player> m_player;
};

class ZMKAudioPlayer::Player {
public:
    Player(std::unique_ptr<QBuffer> data, const QUrl& fileUrl);
    ~Player();

    void play();
    void pause();
    bool isPlaying() const;
    QUrl fileUrl() const { return m_fileUrl; }

private:
    std::unique_ptr<QBuffer> m_data;
    QUrl m_fileUrl;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
