#pragma once

#include "classroom/room/ZQRoomUser.h"

#include <QJsonObject>
#include <QList>

// What the help panel needs from the classroom window: the problem types
// (answered through the panel's `loadProblem`), the room's participants,
// and the sending of a ticket.
class ZQNHelperProtocol {
public:
    virtual ~ZQNHelperProtocol() = default;
    virtual void loadProblemsRequest() = 0;
    // The teacher first, then the students.
    virtual QList<ZQRoomUser> allUsers() = 0;
    // Dismisses the panel, sends the ticket and reports the outcome.
    virtual void sendOrderWith(const QJsonObject& ticket) = 0;
    virtual QString userClassroomID() = 0;
    virtual void getMessageStatus() = 0;
};
