#pragma once

#include <QJsonValue>
#include <QStringList>

// The two endpoint lists of an endpoint-list answer's "info": "CN" (tried
// first) and "FGN" (tried when none of the first answers).
struct ZQEpListModel {
    QStringList CNArray;
    QStringList FGNArray;

    // A missing "info" or list reads as empty. Entries that are not a host name
    // or an IP address (nor texts at all) are logged and skipped: each becomes
    // an argument of the ping tool.
    static ZQEpListModel fromInfo(const QJsonValue& info);
};
