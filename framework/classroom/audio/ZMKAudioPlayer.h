#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QBuffer;

// A player of one audio file: the first file it is asked to play is read
// whole and kept; later requests play that same file again. Nothing in the
// program makes one.
class ZMKAudioPlayer : public QObject {
    Q_OBJECT
public:
    // The file's player, the file read into memory; none when it cannot be
    // read or the media module cannot be opened.
    class Player;
    class PlayerFactory;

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
    explicit Player(const QUrl& fileUrl)
        : m_fileUrl(fileUrl) {}
    virtual ~Player() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    QUrl fileUrl() const { return m_fileUrl; }

private:
    QUrl m_fileUrl;
};

// Makes the media module's players.
class ZMKAudioPlayer::PlayerFactory {
public:
    static constexpr char PartName[] = "audio-player";

    virtual ~PlayerFactory() = default;

    // A player of the data, which it keeps.
    virtual std::unique_ptr<Player> makePlayer(std::unique_ptr<QBuffer> data, const QUrl& fileUrl) = 0;
};
