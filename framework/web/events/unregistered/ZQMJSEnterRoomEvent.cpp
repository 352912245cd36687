/*
 * Rebuilds a room entry message from the page's form into the list form and hands it to the shared
 * object decoder. The participants are gathered into one users array first, then the remaining
 * members are copied under their new names.
 */
#include "ZQMJSEnterRoomEvent.h"

#include <QJsonArray>

ZQ_REGISTER_JS_EVENT(ZQMJSEnterRoomEvent)

namespace {

// A participant in the list form; members the page left out stay out rather
// than spoiling the whole message.
QJsonObject participant(const QJsonObject& person, int role) {
    QJsonObject user{{QStringLiteral("role"), role}};
    for (const auto& [from, to] : {std::pair{"id", "uid"}, std::pair{"username", "username"}}) {
        const QJsonValue value = person.value(QLatin1String(from));
        // Only absent members are skipped; an explicit null is copied. {"id": 7} with role 2
        // becomes {"role": 2, "uid": 7}.
        if (!value.isUndefined())
            user.insert(QLatin1String(to), value);
    }
    return user;
}

} // namespace

void ZQMJSEnterRoomEvent::decodeParams() {
    const QJsonObject page = params.toObject();
    // Without a teacher member nothing is decoded here, and the event's fields keep their values.
    if (!params.isObject() || !page.contains(QStringLiteral("teacher")))
        return;
    QJsonArray users;
    for (const QJsonValue& student : page.value(QStringLiteral("students")).toArray()) {
        if (student.isObject())
            users.append(participant(student.toObject(), 2));
    }
    // The teacher follows the students. A teacher that is not an object still adds an entry,
    // holding only role 1.
    users.append(participant(page.value(QStringLiteral("teacher")).toObject(), 1));

    QJsonObject info{{QStringLiteral("users"), users}};
    // Each pair is the decoded name, then the page's name: roomid is stored as channel, userid as
    // uid.
    static const std::pair<const char*, const char*> keys[] = {
        {"channel", "roomid"},    {"videoLine", "videoLine"}, {"role", "role"},       {"uid", "userid"},
        {"username", "username"}, {"startTime", "startTime"}, {"endTime", "endTime"},
    };
    for (const auto& [field, member] : keys) {
        const QJsonValue value = page.value(QLatin1String(member));
        if (!value.isUndefined())
            info.insert(QLatin1String(field), value);
    }
    ZQJSEventCoding::decodeByObject(*this, info);
}
