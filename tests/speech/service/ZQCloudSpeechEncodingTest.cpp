/*
 * Pins the exact text made by percent-encoding, by joining pairs and by writing JSON, so a change
 * in escaping, order or spacing shows up here.
 */
#include "speech/service/ZQCloudSpeechEncoding.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZQCloudSpeechEncoding, EveryReservedCharacterIsEncodedAndUnreservedOnesStay) {
    EXPECT_EQ(ZQCloudSpeech::urlEncodedString(QStringLiteral("a/b&c")), QStringLiteral("a%2Fb%26c"));
    const QString reserved = QStringLiteral("?!@#$^&%*+,:;='\"`<>()[]{}/\\| ");
    EXPECT_EQ(reserved.size(), 29);
    for (const QChar c : reserved) {
        const QString encoded = ZQCloudSpeech::urlEncodedString(c);
        // The first percent sign is literal and %1 takes two hex digits: a slash is 0x2F, which
        // gives %2f and in capitals %2F.
        EXPECT_EQ(encoded, QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper())
            << QString(c).toStdString();
    }
    EXPECT_EQ(ZQCloudSpeech::urlEncodedString(QStringLiteral("Az09-._~")), QStringLiteral("Az09-._~"));
    // Encoded as its three UTF-8 bytes, not as one UTF-16 unit.
    EXPECT_EQ(ZQCloudSpeech::urlEncodedString(QStringLiteral("你")), QStringLiteral("%E4%BD%A0"));
}

TEST(ZQCloudSpeechEncoding, KeyValuePairsEncodeKeysAndTexts) {
    EXPECT_EQ(ZQCloudSpeech::urlEncodedKeyValueString({{"a", "b c"}}), QStringLiteral("a=b%20c"));
    EXPECT_EQ(ZQCloudSpeech::urlEncodedKeyValueString({}), QString());
    // Pairs come out in key order, not as written; true becomes 1, and the list becomes compact
    // JSON before it is encoded.
    EXPECT_EQ(ZQCloudSpeech::urlEncodedKeyValueString(
                  {{"k&", "v=1"}, {"n", 5}, {"f", true}, {"list", QVariantList{1, "a&b"}}}),
              QStringLiteral("f=1&k%26=v%3D1&list=%5B1%2C%22a%26b%22%5D&n=5"));
}

TEST(ZQCloudSpeechEncoding, JsonIsCompact) {
    EXPECT_EQ(ZQCloudSpeech::jsonEncodedKeyValueString({{"a", 1}, {"b", "x y"}}),
              QStringLiteral("{\"a\":1,\"b\":\"x y\"}"));
}

} // namespace
