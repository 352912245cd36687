/*
 * Registers the "clientToClassroom" event and builds its message step by step. The sender picks
 * the type from an action code, then fills the data either as a list, one entry per call, or as a
 * single object. The shape set first stays: list entries are refused once an object is there, and
 * the video setting is skipped once anything is.
 */
#include "ZQMJSClientToClassRoomEvent.h"

#include "web/events/native/models/ZQMUserState.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcClientToClassroom, "tandeo.events")

ZQ_REGISTER_JS_EVENT(ZQMJSClientToClassRoomEvent)

namespace {
// Covers both the Undefined default and an explicit null. An empty list or object counts as
// content.
bool holdsNothing(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}
} // namespace

void ZQMJSClientToClassRoomEvent::configureActionType(quint64 code) {
    switch (code) {
    // Code 0 falls through to the microphone.
    case 0:
    case Micro:
        type = QStringLiteral("micro");
        break;
    case Camera:
        type = QStringLiteral("camera");
        break;
    case Mouse:
        type = QStringLiteral("mouse");
        break;
    case SendStudentCard:
        // This text begins with a capital letter, unlike the others; the page receives it exactly
        // as written.
        type = QStringLiteral("SendStudentCard");
        break;
    case VideoType:
        type = QStringLiteral("videoType");
        break;
    case ChineseCommand:
        type = QStringLiteral("chineseCommand");
        break;
    case Messages:
        type = QStringLiteral("messages");
        break;
    // Star (4) has no case of its own and arrives here together with unknown codes such as 9.
    default:
        type = QStringLiteral("star");
        break;
    }
}

void ZQMJSClientToClassRoomEvent::addUser(quint64 uid, quint64 role, bool mute) {
    // The entry is an object of texts, whereas a star's entry is a bare number. Nothing checks the
    // entry against the type, so the caller must pair them.
    append(ZQMUserState::of(uid, role, mute).toJson());
}

void ZQMJSClientToClassRoomEvent::conferStarToUser(quint64 uid) {
    // QJsonValue has no constructor for unsigned 64-bit numbers; the cast selects the signed one.
    append(QJsonValue(qint64(uid)));
}

void ZQMJSClientToClassRoomEvent::configureVideo(qint64 videoType) {
    // The first value stays: a second call changes nothing, and a list already begun is left alone
    // without a warning.
    if (holdsNothing(data))
        data = QJsonObject{{QStringLiteral("videoType"), QString::number(videoType)}};
}

void ZQMJSClientToClassRoomEvent::append(const QJsonValue& element) {
    // The list is made before the check below, so a first entry passes it.
    if (holdsNothing(data))
        data = QJsonArray();
    if (!data.isArray()) {
        // An object already set stays whole: a list entry has no place in it.
        qCWarning(lcClientToClassroom)
            << "clientToClassroom: data of type" << type << "is no list; the entry is left out";
        return;
    }
    // toArray() returns a separate value, so the extended list must be stored back into data.
    QJsonArray list = data.toArray();
    list.append(element);
    data = list;
}
