/*
 * Checks how the options become the parameter map of an evaluation, and which file extension an
 * audio format gives. The map is built from the fields as they are at the call, so a test can
 * change fields and ask again on the same object.
 */
#include "speech/evaluator/ZQCloudSpeechOptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZQCloudSpeechOptions, ReferenceTextIsPercentEncodedOnlyForTheModesTenToTwelve) {
    struct Case {
        qint64 evalMode;
        QString sent;
    };
    // 9 and 13 lie just outside the encoded range and 10 and 12 are its edges. Only within it do
    // the space and the slash become %20 and %2F.
    for (const Case& c : {Case{0, "a b/c"}, Case{9, "a b/c"}, Case{10, "a%20b%2Fc"}, Case{11, "a%20b%2Fc"},
                          Case{12, "a%20b%2Fc"}, Case{13, "a b/c"}}) {
        ZQCloudSpeechOptions options;
        options.refText = QStringLiteral("a b/c");
        options.evalMode = c.evalMode;
        const QVariantMap parameters = options.dictionaryValue();
        EXPECT_EQ(parameters.value("refText").toString(), c.sent) << "evalMode " << c.evalMode;
        EXPECT_EQ(parameters.value("evalMode").toString(), QString::number(c.evalMode));
    }
}

TEST(ZQCloudSpeechOptions, NumbersAreTextsAndOptionalKeysFollowTheirModes) {
    ZQCloudSpeechOptions options;
    // rank is also a field of the options, whose default of 100 must replace the 7 given here,
    // while coreType passes through as given.
    options.extraInfos = {{"rank", 7}, {"coreType", "en.sent.score"}};
    options.audioFormat = 0;
    options.keyWords = QStringLiteral("apple");
    options.refTextObj = {{"lm", "x"}};
    QVariantMap parameters = options.dictionaryValue();
    EXPECT_EQ(parameters.value("rank"), QVariant(QStringLiteral("100"))) << "the option wins over extraInfos";
    EXPECT_EQ(parameters.value("textMode"), QVariant(QStringLiteral("0")));
    EXPECT_EQ(parameters.value("coreType"), QVariant(QStringLiteral("en.sent.score")));
    EXPECT_FALSE(parameters.contains("audioFormat")) << "WAV sends no format";
    EXPECT_FALSE(parameters.contains("refText"));
    EXPECT_FALSE(parameters.contains("refTextObj"));
    EXPECT_FALSE(parameters.contains("keyWords"));

    // With these modes set, the keys held back above appear, although keyWords and refTextObj were
    // filled in from the start.
    options.audioFormat = 1;
    options.textMode = 2;
    options.evalMode = 3;
    parameters = options.dictionaryValue();
    EXPECT_EQ(parameters.value("audioFormat"), QVariant(QStringLiteral("mp3")));
    EXPECT_EQ(parameters.value("refTextObj").toMap(), options.refTextObj);
    EXPECT_EQ(parameters.value("keyWords"), QVariant(QStringLiteral("apple")));
}

TEST(ZQCloudSpeechOptions, ExtensionFollowsTheFormat) {
    // Values on either side of the two known formats must give no extension instead of falling
    // back to one of them.
    for (const auto& [format, extension] :
         {std::pair<qint64, QString>{1, "mp3"}, {0, "wav"}, {2, QString()}, {-1, QString()}}) {
        ZQCloudSpeechOptions options;
        options.audioFormat = format;
        EXPECT_EQ(options.audioPathExtension(), extension) << format;
    }
}

} // namespace
