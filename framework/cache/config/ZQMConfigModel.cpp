/*
 * Converts the JSON folder map into host lists, dropping unusable entries one by one instead of
 * rejecting the whole map.
 */
#include "ZQMConfigModel.h"

#include <QJsonArray>

QMap<QString, QStringList> ZQMConfigModel::domains() const {
    QMap<QString, QStringList> folders;
    for (auto it = dir.begin(); it != dir.end(); ++it) {
        if (!it.value().isArray())
            continue;
        QStringList hosts;
        for (const QJsonValue& host : it.value().toArray()) {
            if (host.isString() && !host.toString().isEmpty())
                hosts << host.toString();
        }
        // A folder whose array held no usable host still gets an entry, with an empty list.
        folders.insert(it.key(), hosts);
    }
    return folders;
}
