#include "classroom/audio/ZQAudioPlaySwitch.h"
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

TEST(ZMKAudioPlayer, playsNothingUntilAReadableFileCame) {
    ZMKAudioPlayer player;
    EXPECT_FALSE(player.isPlaying());
    QTemporaryDir folder;
    const QUrl missing = QUrl::fromLocalFile(folder.filePath("missing.wav"));
    EXPECT_EQ(ZMKAudioPlayer::createPlayer(missing), nullptr);
    EXPECT_EQ(ZMKAudioPlayer::createPlayer(QUrl("https://www.example.com/a.wav")), nullptr);
    player.playItemAt(missing);
    EXPECT_EQ(player.player(), nullptr);
    EXPECT_FALSE(player.isPlaying());

    // The first readable file is kept; a later one plays the first again.
    const QUrl sound = QUrl::fromLocalFile(QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav"));
    player.playItemAt(sound);
    ASSERT_NE(player.player(), nullptr);
    player.playItemAt(QUrl::fromLocalFile(folder.filePath("other.wav")));
    EXPECT_EQ(player.player()->fileUrl(), sound);
    player.pause();
    EXPECT_FALSE(player.isPlaying());
}

} // namespace
