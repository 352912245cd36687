/*
 * Carries load and network figures to the page as one object with a "timestamp". Encoding works on
 * the declared properties, so a flag is read through its getter, which turns the stored bool into
 * a number.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

// The machine's load and network in class: per-user network qualities, CPU and
// memory samples, and four flags. The flags are written as the integers 0 and
// 1 whatever value a sender sets.
class ZQJSSystemQuality : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("classroomSystemQuality")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(std::optional<QJsonObject> network MEMBER network)
    Q_PROPERTY(std::optional<QJsonArray> cpu MEMBER cpu)
    Q_PROPERTY(std::optional<QJsonArray> mem MEMBER mem)
    Q_PROPERTY(qint64 isOldDevice READ isOldDevice WRITE setIsOldDevice)
    Q_PROPERTY(qint64 isWIFI READ isWIFI WRITE setIsWIFI)
    Q_PROPERTY(qint64 isWLAN READ isWLAN WRITE setIsWLAN)
    Q_PROPERTY(qint64 isLowVideo READ isLowVideo WRITE setIsLowVideo)
public:
    // This and the two sample arrays start without a value, so a report can carry some of them and
    // leave out the rest.
    std::optional<QJsonObject> network;
    std::optional<QJsonArray> cpu;
    std::optional<QJsonArray> mem;

    qint64 isOldDevice() const { return m_isOldDevice ? 1 : 0; }
    // Any non-zero number counts as set: 5 is stored as true and read back as 1. The other three
    // flags work the same way.
    void setIsOldDevice(qint64 flag) { m_isOldDevice = flag != 0; }
    qint64 isWIFI() const { return m_isWIFI ? 1 : 0; }
    void setIsWIFI(qint64 flag) { m_isWIFI = flag != 0; }
    qint64 isWLAN() const { return m_isWLAN ? 1 : 0; }
    void setIsWLAN(qint64 flag) { m_isWLAN = flag != 0; }
    qint64 isLowVideo() const { return m_isLowVideo ? 1 : 0; }
    void setIsLowVideo(qint64 flag) { m_isLowVideo = flag != 0; }

private:
    // Held as bool rather than as the number given, so that a getter can return nothing but 0 or
    // 1.
    bool m_isOldDevice = false;
    bool m_isWIFI = false;
    bool m_isWLAN = false;
    bool m_isLowVideo = false;
};
