#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The notices the room business and the tiles show over the classroom window. Every
// operation is optional: the defaults show nothing.
class ZQClassRoomAlertDelegate {
public:
    using TapBlock = std::function<void(qint64 index)>;

    virtual ~ZQClassRoomAlertDelegate() = default;
    virtual void showTips(const QString& text, qint64 type) {
        Q_UNUSED(text)
        Q_UNUSED(type)
    }
    // The message is not shown.
    virtual void showToast(const QString& text, qint64 durationMs, const QString& message,
                           const QStringList& buttons, const TapBlock& tapBlock) {
        Q_UNUSED(text)
        Q_UNUSED(durationMs)
        Q_UNUSED(message)
        Q_UNUSED(buttons)
        Q_UNUSED(tapBlock)
    }
    virtual void showHelp() {}
    virtual void showConfirm(const QString& text, const QStringList& buttons, const TapBlock& tapBlock) {
        Q_UNUSED(text)
        Q_UNUSED(buttons)
        Q_UNUSED(tapBlock)
    }
    // The reminder that the teacher's own camera or microphone is closed.
    virtual void showMediaTips(bool show) { Q_UNUSED(show) }
};
