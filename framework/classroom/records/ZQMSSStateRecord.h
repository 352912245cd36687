#pragma once

#include "ZQRecordClock.h"

#include <QString>
#include <functional>

class QSettings;

// Which other students a student muted, per classroom, for two days from the
// first mute of that class. The records of each own user are kept apart:
// "ZQMSSRecordKey<user id>" holds {classroom id: {"classRoomId", "expirationTime"
// (seconds since 1970 as "%lf" text), "students": {student id: {"userId",
// "isMute"}}}}. A class record of another shape counts as none.
class ZQMSSStateRecord {
public:
    static constexpr qint64 Lifetime = 172800; // seconds

    using UserIdSource = std::function<quint64()>;

    ZQMSSStateRecord(QSettings& userDefaults, UserIdSource ownUserId,
                     ZQRecordClock clock = ZQSystemRecordClock);

    // A class record keeps its expiry while it lasts; one that has expired is
    // replaced by a new record of this student.
    void zq_recordSSStatusWith(const QString& classroomId, quint64 studentUserId, bool isMute);
    // The student's recorded mute in a class whose record has not expired; an
    // expired class record is removed.
    bool zq_ssrecordMuteWithClassId(const QString& classroomId, quint64 studentUserId);

private:
    QString key() const;

    QSettings& m_userDefaults;
    UserIdSource m_ownUserId;
    ZQRecordClock m_clock;
};
