/*
 * Splits an endpoint answer into its two lists, dropping entries that cannot be pinged and keeping
 * the order and duplicates of the rest.
 */
#include "ZQEpListModel.h"

#include "network/ping/ZQPingHost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEpList, "tandeo.endpoints")

namespace {
QStringList texts(const QJsonValue& value, QLatin1String name) {
    QStringList list;
    // A missing or non-array value converts to an empty array, so the loop is skipped and no
    // warning is logged.
    for (const QJsonValue& entry : value.toArray()) {
        if (entry.isString() && ZQPingHost::isValid(entry.toString()))
            list << entry.toString();
        else
            qCWarning(lcEpList).noquote()
                << "endpoint list" << name << "entry skipped, not a host name or IP address:"
                << (entry.isString() ? entry.toString() : QStringLiteral("(not a text)"));
    }
    return list;
}
} // namespace

ZQEpListModel ZQEpListModel::fromInfo(const QJsonValue& info) {
    const QJsonObject object = info.toObject();
    const QLatin1String cn("CN"), fgn("FGN");
    return {texts(object.value(cn), cn), texts(object.value(fgn), fgn)};
}
