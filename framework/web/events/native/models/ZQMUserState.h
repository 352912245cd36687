#pragma once

#include "model/ZQBaseObject.h"

// One user's state in a "clientToClassroom" message: ids and the mute flag as
// the page reads them, as texts ("1" muted, "0" not).
class ZQMUserState : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString uid MEMBER uid)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString mute MEMBER mute)
public:
    QString uid;
    QString role;
    QString mute;

    static ZQMUserState of(quint64 uid, quint64 role, bool mute);
};
