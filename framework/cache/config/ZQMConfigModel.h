#pragma once

#include "model/ZQBaseObject.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>

// The platform's cache configuration: whether the local web cache is off,
// which remote hosts' files go under which local folder, how often the
// resource list is fetched (minutes) and how long an unused file stays (days).
class ZQMConfigModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(bool disable MEMBER disable)
    Q_PROPERTY(QJsonObject dir MEMBER dir)
    Q_PROPERTY(qint64 upResTimer MEMBER upResTimer)
    Q_PROPERTY(qint64 resTimeout MEMBER resTimeout)
public:
    bool disable = false;
    // Folder name → array of host strings ("host" or "host:port").
    QJsonObject dir;
    qint64 upResTimer = 0;
    qint64 resTimeout = 0;

    // The folder map of "dir": a folder whose value is no array is left out,
    // and so is every host that is no non-empty text.
    QMap<QString, QStringList> domains() const;
};
