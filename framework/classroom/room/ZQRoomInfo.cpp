#include "ZQRoomInfo.h"

#include "model/ZQUserId.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcRoomInfo, "tandeo.room")

void ZQRoomInfo::setUserid(quint64 userid) {
    m_userid = userid;
    if (!m_students.isEmpty())
        sortStudents();
}

void ZQRoomInfo::setIsDisguise(bool isDisguise) {
    m_isDisguise = isDisguise;
    sortStudents();
}

void ZQRoomInfo::setTeacher(std::optional<ZQRoomUser> teacher) {
    if (teacher) {
        teacher->role = 1;
        teacher->penIndex = 0;
    }
    m_teacher = std::move(teacher);
}

void ZQRoomInfo::setStudents(QList<ZQRoomUser> students) {
    // Strictly by seat: a stable sort keeps students of the same seat number in
    // the order given, so their tiles and pens do not swap between two rosters.
    if (isRealTimeRoom()) {
        std::stable_sort(students.begin(), students.end(),
                         [](const ZQRoomUser& a, const ZQRoomUser& b) { return a.seatNo < b.seatNo; });
    }
    for (qsizetype i = 0; i < students.size(); ++i)
        students[i].penIndex = i + 1;
    m_originStudents = students;
    m_students = std::move(students);
    sortStudents();
}

void ZQRoomInfo::sortStudents() {
    for (ZQRoomUser& student : m_students)
        student.role = 2;
    for (ZQRoomUser& student : m_originStudents)
        student.role = 2;
    if (!m_isDisguise)
        return;
    const auto own = std::find_if(m_students.crbegin(), m_students.crend(),
                                  [this](const ZQRoomUser& student) { return student.userid == m_userid; });
    if (own == m_students.crend())
        return;
    const ZQRoomUser ownStudent = *own;
    m_students.removeAll(ownStudent);
    m_students.prepend(ownStudent);
}

QList<ZQRoomUser> ZQRoomInfo::allUsers() const {
    QList<ZQRoomUser> users;
    if (m_teacher)
        users.append(*m_teacher);
    users.append(m_students);
    return users;
}

QList<ZQRoomUser> ZQRoomInfo::sortUsersReferTeacher() const {
    QList<ZQRoomUser> users;
    if (m_teacher)
        users.append(*m_teacher);
    users.append(m_originStudents);
    return users;
}

bool ZQRoomInfo::needNullNode() const {
    if (role == 1)
        return isRealTimeRoom();
    return isRealTimeRoom() && !m_isDisguise;
}

std::optional<ZQRoomUser> ZQRoomInfo::addJSUser(const std::optional<ZQJSBridgeUser>& user) {
    if (!user)
        return std::nullopt;
    // A teacher without an id would take the teacher's place from the one
    // there, a student without one would join as nobody.
    if (!ZQUserId::isUsable(user->uid)) {
        qCWarning(lcRoomInfo) << "a participant without a usable id is not added; role" << user->role;
        return std::nullopt;
    }
    ZQRoomUser participant;
    participant.userid = user->uid;
    participant.username = user->username;
    participant.role = user->role;
    participant.seatNo = user->seatNo;
    if (participant.role == 1) {
        setTeacher(participant);
        return m_teacher;
    }
    if (m_students.contains(participant))
        return participant;
    QList<ZQRoomUser> students = m_students;
    students.append(participant);
    setStudents(std::move(students));
    // The participant as the room now holds it, with its pen index and role.
    return m_students.at(m_students.indexOf(participant));
}

void ZQRoomInfo::didFillWithInfo(const QJsonObject& info) {
    // A field of the wrong shape keeps its default; the mapper passes it over
    // silently, so it is said here.
    const QJsonValue userid = info.value(QLatin1String("userid"));
    if (!userid.isUndefined() && !userid.isNull() && !ZQUserId::isUserIdValue(userid)) {
        qCWarning(lcRoomInfo) << "room's own user id ignored, not a user id:" << userid;
        // The students were placed with the id the mapper made of it; place
        // them again from seat order.
        m_userid = 0;
        setStudents(m_originStudents);
    }
    for (const char* key : {"teacher", "videoLine"}) {
        const QJsonValue value = info.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull() && !value.isObject())
            qCWarning(lcRoomInfo) << "room's" << key << "ignored, not an object:" << value;
    }
    const QJsonValue students = info.value(QLatin1String("students"));
    if (students.isUndefined() || students.isNull())
        return;
    if (!students.isArray()) {
        qCWarning(lcRoomInfo) << "room's students ignored, not a list:" << students;
        return;
    }
    const QJsonArray list = students.toArray();
    const auto skipped =
        std::count_if(list.begin(), list.end(), [](const QJsonValue& v) { return !v.isObject(); });
    if (skipped > 0)
        qCWarning(lcRoomInfo) << skipped << "of the room's students ignored, not objects";
}
