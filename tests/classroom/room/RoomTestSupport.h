#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>

namespace RoomTest {

inline QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The warnings of the room models logged while it lives.
class RoomWarnings {
public:
    RoomWarnings() { m_previous = qInstallMessageHandler(&RoomWarnings::collect); }
    ~RoomWarnings() {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    RoomWarnings(const RoomWarnings&) = delete;
    RoomWarnings& operator=(const RoomWarnings&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    static std::string text() { return lines().join("; ").toStdString(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && qstrcmp(context.category, "tandeo.room") == 0)
            lines() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace RoomTest
