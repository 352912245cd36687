/*
 * Pins down the message each speech error code gets when none is given, and when a given message
 * replaces it.
 */
#include "speech/evaluator/ZQCloudSpeechError.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZQCloudSpeechError, EveryCodeHasItsDefaultMessageAndOthersNone) {
    // The last three rows hold codes without a default, for which a null message is expected.
    const std::pair<const char*, QString> table[] = {
        {"1000", "未知错误"}, {"1103", "无录音权限"}, {"1104", "无有效网络连接"}, {"1105", "网络超时"},
        {"1106", "网络异常"}, {"1200", "无有效结果"}, {"1201", "录音失败"},       {"4001", "文本信息错误"},
        {"9999", QString()},  {"", QString()},        {"20001", QString()},
    };
    for (const auto& [code, message] : table) {
        const ZQCloudSpeechError error = ZQCloudSpeechError::errorWithCode(code);
        EXPECT_EQ(error.code, QString::fromLatin1(code));
        EXPECT_EQ(error.message, message) << code;
        // QString treats null and empty as equal, so nullness needs a check of its own.
        EXPECT_EQ(error.message.isNull(), message.isNull()) << code;
    }
}

TEST(ZQCloudSpeechError, AGivenMessageWinsAndANullOneTakesTheDefault) {
    EXPECT_EQ(ZQCloudSpeechError::errorWithCode("1105", "socket结果返回超时").message,
              QStringLiteral("socket结果返回超时"));
    EXPECT_EQ(ZQCloudSpeechError::errorWithCode("1105", QString()).message, QStringLiteral("网络超时"));
    // Empty but not null counts as given, so the default stays out.
    EXPECT_EQ(ZQCloudSpeechError::errorWithCode("1105", QStringLiteral("")).message, QString(""));
}

} // namespace
