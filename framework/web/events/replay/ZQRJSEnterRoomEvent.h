#pragma once

#include "ZQRJSBridgeUser.h"
#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSVideoLine.h"

// The replay page enters the recorded room: its participants with the
// addresses of their recordings. The page sends the classroom's fields too;
// they are kept and nothing reads them.
class ZQRJSEnterRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("enterRoom")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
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
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(std::optional<ZQJSVideoLine> videoLine MEMBER videoLine)
    Q_PROPERTY(std::optional<QList<ZQRJSBridgeUser>> users MEMBER users)
public:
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
    QString channel;
    std::optional<ZQJSVideoLine> videoLine;
    std::optional<QList<ZQRJSBridgeUser>> users;
};
