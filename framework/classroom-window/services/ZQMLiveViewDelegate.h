#pragma once

#include "media/livekit/ZQMAgoraDelegate.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRectF>
#include <QtGlobal>
#include <optional>

// A tile being dragged by the user: whose, and where it was last put.
struct ZQMOfflineUserFrame {
    quint64 uid = 0;
    QRectF frame;
};

// What the live business asks of the classroom window, which is also the
// media adapter's window delegate. Every operation is optional: the defaults
// ignore the call or answer that nothing is known.
class ZQMLiveViewDelegate : public ZQMAgoraDelegate {
public:
    // Chat messages the teacher receives.
    virtual void recieveRemoteMessages(const QJsonValue& messages) { Q_UNUSED(messages) }
    virtual void refreshRecieveStarCardId(qint64 cardId, qint64 totalCard) {
        Q_UNUSED(cardId)
        Q_UNUSED(totalCard)
    }
    // A list of {"id", "count"}.
    virtual void startInitialCards(const QJsonArray& cards) { Q_UNUSED(cards) }
    // The window's record of a tile being dragged (its offlineUserFrameDict).
    virtual std::optional<ZQMOfflineUserFrame> offlineUserFrame() const { return std::nullopt; }
};
