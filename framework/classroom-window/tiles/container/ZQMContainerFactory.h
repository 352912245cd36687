#pragma once

#include "ZQMStatusMode.h"

#include <QWidget>

class ZQMVideoContainer;
class ZQRoleSource;

// Makes a tile's container with the status cards of its viewing role: whose
// tile it is, and on whose machine it is shown. Teachers read their cards from
// the state-string table; students get fixed Chinese texts.
class ZQMContainerFactory {
public:
    // The collaborators and figures a container is made with: the role whose
    // string table the teacher's cards come from, and the classroom's screen
    // ratio, which scales the cards' fonts and offsets.
    struct Services {
        const ZQRoleSource& role;
        qreal screenRadio;
    };

    // The container of user `userId` with participant role `role` (1 a
    // teacher), on the machine of `ownerId`, a teacher or not.
    static ZQMVideoContainer* containerWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                                Services services, QWidget* parent = nullptr);
    // The same; a classmate's seat on a student's machine may take the
    // redundant form, whose cards have pictures only.
    static ZQMVideoContainer* containerWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                                bool redundant, Services services, QWidget* parent = nullptr);

    static ZQMStatusTable statusInfoBy(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                       bool redundant, const ZQRoleSource& roleSource);

    static ZQMStatusTable statusForTeacherSelf(const ZQRoleSource& roleSource);
    static ZQMStatusTable statusForTeacherFromStudnet();
    static ZQMStatusTable statusForStudnetFromTeacher(const ZQRoleSource& roleSource);
    static ZQMStatusTable statusForStudnetSelf();
    static ZQMStatusTable statusForRedundentStudent();
};
