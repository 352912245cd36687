#pragma once

#include "model/ZQBaseObject.h"

// One participant's camera or microphone opened or closed on the page.
class ZQJSBridgeDeviceStatus : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 role MEMBER role)
    // Declared before action, whose setter derives it, so that the page's text wins.
    Q_PROPERTY(bool mute MEMBER mute)
    Q_PROPERTY(QString action READ action WRITE setAction)
public:
    quint64 uid = 0;
    quint64 role = 0;
    bool mute = false;

    QString action() const { return m_action; }
    // "open" or "close"; the device is muted when it is closed, whatever the case.
    void setAction(const QString& action);

private:
    QString m_action;
};
