#pragma once

#include <QJsonValue>
#include <QStringList>

// The two endpoint lists of an endpoint-list answer's "info": "CN" (tried
// first) and "FGN" (tried when none of the first answers).
struct ZQEpListModel {
    QStringList CNArray;
    QStringList FGNArray;

    // A missing "info" or list reads as empty; entries that are not texts are skipped.
    static ZQEpListModel fromInfo(const QJsonValue& info);
};
