#pragma once

#include <QJsonValue>
#include <QtGlobal>

// What can stand for a user id in what the platform and the pages send. Ids
// are read as unsigned 64-bit values, so a negative number would wrap round to
// a huge id and a flag would become the id 0 or 1: those are no ids.
namespace ZQUserId {

// A whole number that is not negative, or the decimal text of one.
bool isUserIdValue(const QJsonValue& value);

// An id the mapper has already read names a user: not 0 (the mapper's "none")
// and not a negative number wrapped round.
bool isUsable(quint64 id);

} // namespace ZQUserId
