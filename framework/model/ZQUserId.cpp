#include "ZQUserId.h"

#include <QString>
#include <cmath>
#include <limits>

namespace ZQUserId {

bool isUserIdValue(const QJsonValue& value) {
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

bool isUsable(quint64 id) {
    return id != 0 && id <= quint64(std::numeric_limits<qint64>::max());
}

} // namespace ZQUserId
