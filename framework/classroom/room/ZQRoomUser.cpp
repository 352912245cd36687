/*
 * Checks each participant's id after a fill and replaces one that cannot be a user id with 0,
 * logging a warning.
 */
#include "ZQRoomUser.h"

#include "model/ZQUserId.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoomUser, "tandeo.room")

ZQ_REGISTER_OPTIONAL_FIELD(ZQRoomUser)

void ZQRoomUser::didFillWithInfo(const QJsonObject& info) {
    const QJsonValue id = info.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull() || ZQUserId::isUserIdValue(id))
        return;
    qCWarning(lcRoomUser) << "participant id ignored, not a user id:" << id;
    userid = 0;
}
