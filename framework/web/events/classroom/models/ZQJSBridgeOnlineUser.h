/*
 * Holds one participant's id, role and online state under their JSON keys.
 */
#pragma once

#include "model/ZQBaseObject.h"

// One participant going online or offline.
class ZQJSBridgeOnlineUser : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 role MEMBER role)
    Q_PROPERTY(bool online MEMBER online)
public:
    quint64 uid = 0;
    quint64 role = 0;
    // An entry without this member reads as offline.
    bool online = false;
};
