#pragma once

#include "ZQRoomUser.h"
#include "ZQVideoLine.h"
#include "model/ZQBaseObject.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"

#include <QList>
#include <optional>

// One room of the native classroom: the own user, the teacher, the students in
// the order their tiles are shown, the kind of room and its media line. Made
// from the page's "enterNativeRoom" parameters or the room-information reply.
//
// The students are kept in seat order in a real-time room, pen-indexed in that
// order, and, in a disguised room, the own student is moved to the front.
// Writing the own id, the disguise flag or the students keeps that order, so
// those fields are private behind their setters.
class ZQRoomInfo : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString channelId MEMBER channelId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(quint64 role MEMBER role)
    Q_PROPERTY(quint64 userid READ userid WRITE setUserid)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(double startTime MEMBER startTime)
    Q_PROPERTY(double endTime MEMBER endTime)
    Q_PROPERTY(std::optional<ZQRoomUser> teacher READ teacher WRITE setTeacher)
    Q_PROPERTY(std::optional<ZQVideoLine> videoLine MEMBER videoLine)
    Q_PROPERTY(quint64 sTotalCount MEMBER sTotalCount)
    Q_PROPERTY(qint64 isAutoClass MEMBER isAutoClass)
    Q_PROPERTY(bool isDisguise READ isDisguise WRITE setIsDisguise)
    // Last: filling goes by property order, so the students are placed once the
    // kind of room, the own id and the disguise flag are known, whatever the
    // order of the JSON text.
    Q_PROPERTY(QList<ZQRoomUser> students READ students WRITE setStudents)
public:
    QString channelId; // JSON "roomid"
    QString title;
    quint64 role = 0; // the own user's role in the room
    QString username;
    double startTime = 0;
    double endTime = 0;
    std::optional<ZQVideoLine> videoLine;
    quint64 sTotalCount = 0; // student seats of the room
    qint64 isAutoClass = 0;  // 1 marks a real-time room

    quint64 userid() const { return m_userid; }
    void setUserid(quint64 userid);
    bool isDisguise() const { return m_isDisguise; }
    void setIsDisguise(bool isDisguise);
    const std::optional<ZQRoomUser>& teacher() const { return m_teacher; }
    // The teacher always has role 1 and pen index 0.
    void setTeacher(std::optional<ZQRoomUser> teacher);
    const QList<ZQRoomUser>& students() const { return m_students; }
    void setStudents(QList<ZQRoomUser> students);
    // The students in seat order, before the own student is moved.
    const QList<ZQRoomUser>& originStudents() const { return m_originStudents; }

    bool isRealTimeRoom() const { return isAutoClass == 1; }
    // Marks every student a student and moves the own student to the front of
    // a disguised room. Pen indexes and the seat order stay.
    void sortStudents();
    // The teacher, when there is one, then the students as shown.
    QList<ZQRoomUser> allUsers() const;
    // The teacher, when there is one, then the students in seat order.
    QList<ZQRoomUser> sortUsersReferTeacher() const;
    // Whether the tiles include empty seats.
    bool needNullNode() const;
    // A participant made from the page's user: a teacher replaces the teacher,
    // a student not yet in the room joins the students. Answers the new
    // participant, also when the room already had that student; nothing when
    // no user is given or the user has no usable id.
    std::optional<ZQRoomUser> addJSUser(const std::optional<ZQJSBridgeUser>& user);

protected:
    QString jsonKeyForProperty(const QString& propertyName) const override {
        return propertyName == u"channelId" ? QStringLiteral("roomid") : propertyName;
    }
    void didFillWithInfo(const QJsonObject& info) override;

private:
    quint64 m_userid = 0;
    bool m_isDisguise = false;
    std::optional<ZQRoomUser> m_teacher;
    QList<ZQRoomUser> m_students;
    QList<ZQRoomUser> m_originStudents;
};
