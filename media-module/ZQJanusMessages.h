#pragma once

#include <QJsonObject>
#include <QString>

// What the transport reads of the VideoRoom plugin's messages.
namespace ZQJanusMessages {

inline constexpr char Plugin[] = "janus.plugin.videoroom";

inline QJsonObject pluginData(const QJsonObject& message) {
    return message.value("plugindata").toObject().value("data").toObject();
}

// Why a request was refused: the plugin's error, else the server's.
inline QString reasonOf(const QJsonObject& answer) {
    const QJsonObject data = pluginData(answer);
    if (data.contains("error"))
        return data.value("error").toString();
    return answer.value("error").toObject().value("reason").toString();
}

} // namespace ZQJanusMessages
