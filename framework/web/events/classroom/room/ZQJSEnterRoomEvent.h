#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"
#include "web/events/classroom/models/ZQJSVideoLine.h"

// The page enters the room: the media channel and line, the own user and the
// participants with their frames.
class ZQJSEnterRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("enterRoom")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 role MEMBER role)
    Q_PROPERTY(std::optional<ZQJSVideoLine> videoLine MEMBER videoLine)
    Q_PROPERTY(std::optional<QList<ZQJSBridgeUser>> users MEMBER users)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double ox MEMBER ox)
    Q_PROPERTY(double oy MEMBER oy)
    Q_PROPERTY(double owidth MEMBER owidth)
    Q_PROPERTY(double oheight MEMBER oheight)
public:
    QString channel;
    quint64 uid = 0;  // the own user
    quint64 role = 0; // the own role
    std::optional<ZQJSVideoLine> videoLine;
    std::optional<QList<ZQJSBridgeUser>> users;
    // The page sends a frame of its own too; nothing reads it.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double ox = 0;
    double oy = 0;
    double owidth = 0;
    double oheight = 0;

    // Whether the other event describes the same room: the same channel, the
    // same engine (when this event names a line) and the same participants in
    // any order. A reloaded page of the same room keeps its media session.
    bool compare(const ZQJSEnterRoomEvent& other) const;
};
