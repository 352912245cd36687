#pragma once

#include <QString>
#include <functional>

class ZQQosContext;
class ZQRequestManager;

// Sends the terminal report for a room's chosen endpoint at creation. The
// exchange belongs to the sender, so the report goes through even when its
// owner drops the task before the answer.
class ZQPutEpRequestTask {
public:
    // YES when the answer's "status" is "ok"; NO for any other answer or a failure.
    using Handler = std::function<void(bool)>;

    ZQPutEpRequestTask(QString roomId, QString epNode, Handler handler, ZQRequestManager& sender,
                       const ZQQosContext& context);

    const QString& roomId() const { return m_roomId; }
    const QString& epNode() const { return m_epNode; }

private:
    void uploadPutData(ZQRequestManager& sender, const ZQQosContext& context);

    QString m_roomId;
    QString m_epNode;
    Handler m_handler;
};
