/*
 * Checks how the speech configuration builds its track ids, hashes text and picks up defaults from
 * the settings. A track id is the user id, a bar and a digest renewed at each refresh; without a
 * user id, the device id supplier is asked once and its answer is kept.
 */
#include "speech/evaluator/ZQCloudSpeechConfiguration.h"
#include "TestSupport.h"
#include "platform/settings/ZQSettings.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QRegularExpression kDigest(QStringLiteral("^[0-9a-f]{32}$"));

TEST(ZQCloudSpeechConfiguration, TrackIdIsTheUserIdAndADigestNewAtEveryRefresh) {
    // The supplier's text would lead the track id if it were consulted, so the "42|" prefix shows
    // that a user id takes precedence.
    ZQCloudSpeechConfiguration configuration([] { return QStringLiteral("unused"); });
    configuration.setUserId(QStringLiteral("42"));
    configuration.refreshTrackId();
    const QString first = configuration.trackId();
    ASSERT_TRUE(first.startsWith(QStringLiteral("42|"))) << first.toStdString();
    // Skipping three characters removes "42|" and leaves the digest alone.
    EXPECT_TRUE(kDigest.match(first.mid(3)).hasMatch()) << first.toStdString();

    configuration.refreshTrackId();
    EXPECT_NE(configuration.trackId(), first);
    EXPECT_EQ(configuration.userId(), QStringLiteral("42"));
}

TEST(ZQCloudSpeechConfiguration, WithoutAUserIdTheDeviceIdLeadsEveryTrackId) {
    // Counts calls to the supplier. Two refreshes must leave it at one.
    int asked = 0;
    ZQCloudSpeechConfiguration configuration([&] {
        ++asked;
        return QStringLiteral("0f8c2d3e-aaaa-bbbb-cccc-123456789abc");
    });
    configuration.refreshTrackId();
    const QString first = configuration.trackId();
    configuration.refreshTrackId();
    EXPECT_TRUE(first.startsWith(QStringLiteral("0f8c2d3e-aaaa-bbbb-cccc-123456789abc|")));
    EXPECT_TRUE(configuration.trackId().startsWith(QStringLiteral("0f8c2d3e-aaaa-bbbb-cccc-123456789abc|")));
    EXPECT_EQ(asked, 1) << "the device id becomes the user id";
}

TEST(ZQCloudSpeechConfiguration, MD5IsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(ZQCloudSpeechConfiguration::MD5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // The letter is the two bytes C3 A9 in UTF-8 but a single byte in Latin-1, so hashing in the
    // wrong encoding would give another digest.
    EXPECT_EQ(ZQCloudSpeechConfiguration::MD5(QStringLiteral("é")),
              QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Md5).toHex()));
}

TEST(ZQCloudSpeechConfiguration, DefaultsComeFromTheSettings) {
    // Both values need tidying: the server loses its trailing slash and the app id its surrounding
    // spaces.
    TestSupport::ScopedSettings settings({{ZQSettings::SpeechServer, QStringLiteral("https://speech.test/")},
                                          {ZQSettings::SpeechAppId, QStringLiteral(" app-7 ")}});
    ZQCloudSpeechConfiguration configuration({});
    EXPECT_EQ(configuration.cloudServer(), QStringLiteral("https://speech.test"));
    EXPECT_EQ(ZQCloudSpeechConfiguration::configuredAppId(), QStringLiteral("app-7"));
    EXPECT_EQ(configuration.connectTimeoutInterval(), 20);
    EXPECT_EQ(configuration.processTimeoutInterval(), 30);
}

} // namespace
