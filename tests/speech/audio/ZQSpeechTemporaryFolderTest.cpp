/*
 * Checks that the folder for temporary speech files lies in the user's cache location, is open to
 * its owner alone, and is refused, with empty paths as the result, when a link stands in its
 * place.
 */
#include "speech/audio/ZQSpeechTemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(ZQSpeechTemporaryFolderTest, TheFolderIsTheUsersOwnAndPrivate) {
    const QString folder = ZQSpeechTemporaryFolder::path();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(QFileInfo(folder).absolutePath(), QDir::tempPath());
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    // The mask keeps Qt's owner, group and other bits and leaves out the user bits (0x0700), which
    // tell what the current user may do.
    const QFile::Permissions everyone(0x7077);
    EXPECT_EQ(QFileInfo(folder).permissions() & everyone,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ZQSpeechTemporaryFolder::filePath("zqcloudspeech.wav"), folder + "/zqcloudspeech.wav");

    // A link put in its place is not followed.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString elsewhere =
        QDir::tempPath() + "/speech-elsewhere-" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_TRUE(ZQSpeechTemporaryFolder::path().isEmpty());
    EXPECT_TRUE(ZQSpeechTemporaryFolder::filePath("zqcloudspeech.pcm").isEmpty());
    // The link has to go first: while it stands, path() keeps returning an empty string.
    QFile::remove(folder);
    QDir(elsewhere).removeRecursively();
    EXPECT_FALSE(ZQSpeechTemporaryFolder::path().isEmpty());
}
