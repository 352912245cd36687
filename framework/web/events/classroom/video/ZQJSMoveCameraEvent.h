#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A video tile dragged: by the teacher on the page, or by the client, which
// tells the page where its tiles went.
class ZQJSMoveCameraEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("moveCamera")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject,
                  .encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double ox MEMBER ox)
    Q_PROPERTY(double oy MEMBER oy)
    Q_PROPERTY(double owidth MEMBER owidth)
    Q_PROPERTY(double oheight MEMBER oheight)
    Q_PROPERTY(quint64 role MEMBER role)
    Q_PROPERTY(quint64 uid MEMBER uid)
public:
    QString action; // "start", "moving" or "end"
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double ox = 0;
    double oy = 0;
    double owidth = 0;
    double oheight = 0;
    quint64 role = 0;
    quint64 uid = 0;

    // The drag phase as a code: 0 start, 1 moving, 2 end. It is not a member of
    // the message either way; the page only knows the text.
    qint64 moveAction() const { return m_moveAction; }
    // Also sets the phase text; a code outside the three keeps the text.
    void setMoveAction(qint64 moveAction);

protected:
    void didFillWithInfo(const QJsonObject& info) override;

private:
    qint64 m_moveAction = 0;
};
