#include "ZQRoomUser.h"

#include <QLoggingCategory>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcRoomUser, "tandeo.room")

ZQ_REGISTER_OPTIONAL_FIELD(ZQRoomUser)

bool ZQRoomUser::isUserIdValue(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // 2^53: beyond it a JSON number no longer names one integer.
        return number >= 0 && number <= 9007199254740992.0 && std::trunc(number) == number;
    }
    if (value.isString()) {
        bool ok = false;
        value.toString().trimmed().toULongLong(&ok);
        return ok;
    }
    return false;
}

void ZQRoomUser::didFillWithInfo(const QJsonObject& info) {
    const QJsonValue id = info.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull() || isUserIdValue(id))
        return;
    qCWarning(lcRoomUser) << "participant id ignored, not a user id:" << id;
    userid = 0;
}
