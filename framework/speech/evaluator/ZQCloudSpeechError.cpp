/*
 * Builds speech errors from a code and an optional message, filling in a default text where the
 * caller gave none.
 */
#include "ZQCloudSpeechError.h"

#include <QHash>

ZQCloudSpeechError ZQCloudSpeechError::errorWithCode(const QString& code) {
    return errorWithCode(code, QString());
}

ZQCloudSpeechError ZQCloudSpeechError::errorWithCode(const QString& code, const QString& message) {
    // Null and empty differ here: a null message takes the default, an empty one stays empty. The
    // track id is left for the caller to fill.
    return {code, message.isNull() ? defaultMessageWithCode(code) : message, QString()};
}

QString ZQCloudSpeechError::defaultMessageWithCode(const QString& code) {
    static const QHash<QString, QString> messages = {
        {ZQCloudSpeechErrorUnknown, QStringLiteral("未知错误")},
        {ZQCloudSpeechErrorPermissionDenied, QStringLiteral("无录音权限")},
        {ZQCloudSpeechErrorNoNetwork, QStringLiteral("无有效网络连接")},
        {ZQCloudSpeechErrorNetworkTimeout, QStringLiteral("网络超时")},
        {ZQCloudSpeechErrorNetException, QStringLiteral("网络异常")},
        {ZQCloudSpeechErrorInvalidResult, QStringLiteral("无有效结果")},
        {ZQCloudSpeechErrorAudioRecord, QStringLiteral("录音失败")},
        {ZQCloudSpeechErrorParameter, QStringLiteral("文本信息错误")},
    };
    // An unlisted code, such as one from the service, yields a null string.
    return messages.value(code);
}
