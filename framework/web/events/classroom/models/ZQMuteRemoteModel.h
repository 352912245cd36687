#pragma once

#include "model/ZQBaseObject.h"

// One participant whose audio the page mutes ("close") or unmutes ("open").
class ZQMuteRemoteModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString uid MEMBER uid)
    Q_PROPERTY(QString mute READ mute WRITE setMute)
public:
    QString uid;

    QString mute() const { return m_mute; }
    // Any text but "open" or "close" keeps the muted state as it was.
    void setMute(const QString& mute);
    // Derived from mute and kept out of the JSON.
    bool muted() const { return m_muted; }

private:
    QString m_mute;
    bool m_muted = false;
};
