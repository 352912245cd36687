#pragma once

#include "model/ZQBaseObject.h"

// One participant of the room as the page describes it; two are the same
// participant when their user ids are.
class ZQJSBridgeUser : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(double ox MEMBER ox)
    Q_PROPERTY(double oy MEMBER oy)
    Q_PROPERTY(double owidth MEMBER owidth)
    Q_PROPERTY(double oheight MEMBER oheight)
    Q_PROPERTY(bool microphone MEMBER microphone)
    Q_PROPERTY(bool camera MEMBER camera)
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(quint64 role MEMBER role)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(qint64 seatNo MEMBER seatNo)
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double ox = 0;
    double oy = 0;
    double owidth = 0;
    double oheight = 0;
    bool microphone = false;
    bool camera = false;
    quint64 uid = 0;
    quint64 role = 0;
    QString username;
    qint64 seatNo = 0;

    // Same participant: the other is of this user's class (or a subclass) and
    // has the same user id. operator== stays the model's field-by-field test,
    // which the generated setters rely on to take a changed frame.
    bool isEqual(const ZQBaseObject& other) const;
    friend size_t qHash(const ZQJSBridgeUser& user, size_t seed = 0) { return qHash(user.uid, seed); }
};
