#pragma once

#include "model/ZQBaseObject.h"

#include <QJsonValue>

// One participant of a native classroom's room: role 1 teacher, 2 student, 3
// support staff; the pen index picks the participant's pen colour (0 for the
// teacher, 1, 2, ... for the students in seat order).
//
// Two participants are the same participant when their user ids are, so lists
// find, contain and remove them by id. A model that holds participants must
// therefore write them through a WRITE setter: a MEMBER property compares the
// old and the new value first and would skip a refill of the same ids.
class ZQRoomUser : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 userid MEMBER userid)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(qint64 seatNo MEMBER seatNo)
    Q_PROPERTY(qint64 penIndex MEMBER penIndex)
    Q_PROPERTY(quint64 role MEMBER role)
public:
    quint64 userid = 0;
    QString username;
    qint64 seatNo = 0;
    qint64 penIndex = 0;
    quint64 role = 0;

    friend bool operator==(const ZQRoomUser& a, const ZQRoomUser& b) { return a.userid == b.userid; }
    friend size_t qHash(const ZQRoomUser& user, size_t seed = 0) { return qHash(user.userid, seed); }

protected:
    QString jsonKeyForProperty(const QString& propertyName) const override {
        return propertyName == u"userid" ? QStringLiteral("id") : propertyName;
    }
    void didFillWithInfo(const QJsonObject& info) override;
};
