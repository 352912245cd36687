#pragma once

#include "model/ZQBaseObject.h"

// The profile of the logged-in user as the user-information reply gives it.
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
    // Some services name the id "accountId".
    void didFillWithInfo(const QJsonObject& info) override {
        if (!info.contains(QLatin1String("id")) && info.contains(QLatin1String("accountId")))
            setPropertyValue("uid", info.value(QLatin1String("accountId")));
    }
};
Q_DECLARE_METATYPE(ZQUser)
