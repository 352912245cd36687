/*
 * Covers the choice between a cached audio file and its remote address, and the player that opens
 * local files. The switch holds one flag, and playableAudio() consults the cache only while that
 * flag is set. The player is tested apart from the switch, first with files it cannot open and
 * then with a real one.
 */
#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "FakeAudioCache.h"
#include "TestSupport.h"
#include "classroom/audio/ZMKAudioPlayer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ZQAudioPlaySwitch, startsLocalAndFlipsBackAndForth) {
    ZQAudioPlaySwitch audio;
    EXPECT_TRUE(audio.isPlayLocationFile());
    audio.changePlayStatus();
    EXPECT_FALSE(audio.isPlayLocationFile());
    audio.changePlayStatus();
    EXPECT_TRUE(audio.isPlayLocationFile());
}

TEST(ZQAudioPlaySwitch, playsTheCachedCopyOnlyWhileLocalAndFetchesWhatIsMissing) {
    const QString cachedUrl = "https://cdn.example.com/a.mp3";
    const QString freshUrl = "https://cdn.example.com/b.mp3";
    const struct {
        // A missing file is played from its own address at once, while its download is requested
        // for later. With the flag off, even a cached file plays from its address and nothing is
        // fetched.
        bool local;
        QString url;
        QString played;
        QStringList downloads;
    } cases[] = {
        {true, cachedUrl, "/cache/a.mp3", {}},
        {true, freshUrl, freshUrl, {freshUrl}},
        {false, cachedUrl, cachedUrl, {}},
        {false, freshUrl, freshUrl, {}},
    };
    for (const auto& c : cases) {
        // A new cache for each case keeps one case's downloads out of the next.
        FakeAudioCache cache;
        cache.cached.insert(cachedUrl, "/cache/a.mp3");
        ZQAudioPlaySwitch audio;
        audio.setIsPlayLocation(c.local);
        EXPECT_EQ(audio.playableAudio(c.url, cache), c.played) << c.local << " " << c.url.toStdString();
        EXPECT_EQ(cache.downloads, c.downloads) << c.local << " " << c.url.toStdString();
    }
}

TEST(ZMKAudioPlayer, playsNothingUntilAReadableFileCame) {
    ZMKAudioPlayer player;
    EXPECT_FALSE(player.isPlaying());
    QTemporaryDir folder;
    const QUrl missing = QUrl::fromLocalFile(folder.filePath("missing.wav"));
    // Both a local path without a file and a remote address give no player.
    EXPECT_EQ(ZMKAudioPlayer::createPlayer(missing), nullptr);
    EXPECT_EQ(ZMKAudioPlayer::createPlayer(QUrl("https://www.example.com/a.wav")), nullptr);
    // A failed open leaves the player empty, so the next file can still become the kept one.
    player.playItemAt(missing);
    EXPECT_EQ(player.player(), nullptr);
    EXPECT_FALSE(player.isPlaying());

    // The first readable file is kept; a later one plays the first again.
    const QUrl sound = QUrl::fromLocalFile(QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav"));
    player.playItemAt(sound);
    // This must be fatal, because the pointer is dereferenced below.
    ASSERT_NE(player.player(), nullptr);
    player.playItemAt(QUrl::fromLocalFile(folder.filePath("other.wav")));
    EXPECT_EQ(player.player()->fileUrl(), sound);
    player.pause();
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
