#include "ZQEpListModel.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QStringList texts(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& entry : value.toArray()) {
        if (entry.isString())
            list << entry.toString();
    }
    return list;
}
} // namespace

ZQEpListModel ZQEpListModel::fromInfo(const QJsonValue& info) {
    const QJsonObject object = info.toObject();
    return {texts(object.value(QLatin1String("CN"))), texts(object.value(QLatin1String("FGN")))};
}
