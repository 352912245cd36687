#pragma once

#include "model/ZQBaseObject.h"
#include "model/ZQUserId.h"

// The profile of the logged-in user as the user-information reply gives it;
// uid 0 when the reply names no usable id.
class ZQUser : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(quint64 uid MEMBER uid)
    Q_PROPERTY(QString mobile MEMBER mobile)
    Q_PROPERTY(QString en_name MEMBER en_name)
    Q_PROPERTY(QString zh_name MEMBER zh_name)
public:
    quint64 uid = 0;
    QString mobile;
    QString en_name;
    QString zh_name;

protected:
    QString jsonKeyForProperty(const QString& propertyName) const override {
        return propertyName == u"uid" ? QStringLiteral("id") : propertyName;
    }
    // Some services name the id "accountId". An id that is no user id names
    // nobody: uid stays 0, which no user has.
    void didFillWithInfo(const QJsonObject& info) override {
        const bool named = info.contains(QLatin1String("id"));
        const QJsonValue id = info.value(QLatin1String(named ? "id" : "accountId"));
        if (!named && !id.isUndefined())
            setPropertyValue("uid", id);
        if (!ZQUserId::isUserIdValue(id))
            uid = 0;
    }
};
Q_DECLARE_METATYPE(ZQUser)
