/*
 * Keeps students' mute flags in the settings, as one map per own user that leads from classroom id
 * to a record with an expiry and its students. Both public methods read that map as a copy, judge
 * the class record with expiryOf, and have to set the whole map back for a change to last. Writing
 * extends a live record or starts a new one; reading removes the record it finds expired.
 */
#include "ZQMSSStateRecord.h"

#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QSettings>
#include <optional>

namespace {

const QString ClassRoomIdKey = QStringLiteral("classRoomId");
const QString ExpirationTimeKey = QStringLiteral("expirationTime");
const QString StudentsKey = QStringLiteral("students");
const QString UserIdKey = QStringLiteral("userId");
const QString IsMuteKey = QStringLiteral("isMute");

bool isMap(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap;
}

// The expiry of a sound class record, in seconds since 1970.
std::optional<double> expiryOf(const QVariant& record) {
    // A missing or malformed record yields no expiry. Writing then replaces it, while reading
    // answers false and leaves it in place.
    if (!isMap(record))
        return std::nullopt;
    const QVariantMap map = record.toMap();
    const QVariant expiration = map.value(ExpirationTimeKey);
    // The expiry is written as text, so a number stored here is not accepted.
    if (expiration.typeId() != QMetaType::QString || !isMap(map.value(StudentsKey)))
        return std::nullopt;
    bool ok = false;
    const double seconds = expiration.toString().toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

double secondsSince1970(const QDateTime& time) {
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

ZQMSSStateRecord::ZQMSSStateRecord(QSettings& userDefaults, UserIdSource ownUserId, ZQRecordClock clock)
    : m_userDefaults(userDefaults)
    , m_ownUserId(std::move(ownUserId))
    , m_clock(std::move(clock)) {}

QString ZQMSSStateRecord::key() const {
    // Built anew on each call, so a change of the own user switches to that user's records at
    // once. Without a source the id is 0.
    return QLatin1String(ZQUserDefaultsKeys::MuteRecordPrefix) +
           QString::number(m_ownUserId ? m_ownUserId() : 0);
}

void ZQMSSStateRecord::zq_recordSSStatusWith(const QString& classroomId, quint64 studentUserId, bool isMute) {
    const QVariant stored = m_userDefaults.value(key());
    QVariantMap classes = isMap(stored) ? stored.toMap() : QVariantMap();
    const QString student = QString::number(studentUserId);
    const QVariant existing = classes.value(classroomId);
    const double now = secondsSince1970(m_clock());
    const std::optional<double> expiry = expiryOf(existing);
    QVariantMap record;
    // A class record that has expired is read as none, so a mute kept in it
    // would be lost at once: it starts a new record instead.
    if (expiry && *expiry >= now) {
        record = existing.toMap();
        QVariantMap students = record.value(StudentsKey).toMap();
        QVariantMap entry = isMap(students.value(student)) ? students.value(student).toMap() : QVariantMap();
        if (!entry.contains(UserIdKey))
            entry.insert(UserIdKey, studentUserId);
        // The expiry is left alone, so updates do not lengthen a record's life: it ends at the
        // time set when it was created.
        entry.insert(IsMuteKey, isMute ? 1 : 0);
        students.insert(student, entry);
        record.insert(StudentsKey, students);
    } else {
        record = {{ClassRoomIdKey, classroomId},
                  {ExpirationTimeKey, QString::asprintf("%lf", now + Lifetime)},
                  {StudentsKey, QVariantMap{{student, QVariantMap{{UserIdKey, studentUserId},
                                                                  {IsMuteKey, isMute ? 1 : 0}}}}}};
    }
    classes.insert(classroomId, record);
    m_userDefaults.setValue(key(), classes);
    m_userDefaults.sync();
}

bool ZQMSSStateRecord::zq_ssrecordMuteWithClassId(const QString& classroomId, quint64 studentUserId) {
    const QVariant stored = m_userDefaults.value(key());
    if (!isMap(stored))
        return false;
    QVariantMap classes = stored.toMap();
    const QVariant record = classes.value(classroomId);
    const std::optional<double> expiry = expiryOf(record);
    if (!expiry)
        return false;
    // Only the class asked for is removed; other expired classes stay until they are read or
    // written themselves.
    if (*expiry < secondsSince1970(m_clock())) {
        classes.remove(classroomId);
        m_userDefaults.setValue(key(), classes);
        m_userDefaults.sync();
        return false;
    }
    const QVariant entry = record.toMap().value(StudentsKey).toMap().value(QString::number(studentUserId));
    if (!isMap(entry))
        return false;
    const QVariant mute = entry.toMap().value(IsMuteKey);
    bool ok = false;
    const int value = mute.toInt(&ok);
    // toInt would also convert the text "1", so strings are ruled out by type. A missing value
    // fails the conversion and reads as not muted.
    return ok && mute.typeId() != QMetaType::QString && value != 0;
}
