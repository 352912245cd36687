/*
 * Chooses a table of status cards from who the tile's user is and who is looking, then builds the
 * video container with it. The table is fixed at creation: the container later looks cards up by
 * the text of a status bit. Choosing the table is kept apart from building the container, so
 * statusInfoBy can be called without making a widget.
 */
#include "ZQMContainerFactory.h"

#include "ZQMVideoContainer.h"
#include "model/ZQParticipantRole.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

namespace {

const QString CameraOff = QStringLiteral("4");
const QString Limited = QStringLiteral("1");

// Fills one card; the image name is looked up in the framework bundle right here, so the card
// carries a finished picture.
ZQMStatusMode card(const QString& title, const QString& subtitle, const char* image) {
    ZQMStatusMode mode;
    mode.setTitle(title);
    mode.setSubtitle(subtitle);
    mode.setImgStatus(ZQBundle::frameworkImage(image));
    return mode;
}

QString stateText(const ZQRoleSource& role, const char* key) {
    return ZQLocalize::localizeStates(role, QLatin1String(key));
}

} // namespace

ZQMVideoContainer* ZQMContainerFactory::containerWithUser(quint64 userId, quint64 role, quint64 ownerId,
                                                          bool isTeacher, Services services,
                                                          QWidget* parent) {
    // Without the redundant flag, a classmate's tile on a student's machine gets the same table as
    // the student's own.
    return containerWithUser(userId, role, ownerId, isTeacher, false, services, parent);
}

ZQMVideoContainer* ZQMContainerFactory::containerWithUser(quint64 userId, quint64 role, quint64 ownerId,
                                                          bool isTeacher, bool redundant, Services services,
                                                          QWidget* parent) {
    // The flag goes to both sides: the table may leave out the texts, and the container builds no
    // text labels.
    return new ZQMVideoContainer(statusInfoBy(userId, role, ownerId, isTeacher, redundant, services.role),
                                 redundant, services.screenRadio, parent);
}

ZQMStatusTable ZQMContainerFactory::statusInfoBy(quint64 userId, quint64 role, quint64 ownerId,
                                                 bool isTeacher, bool redundant,
                                                 const ZQRoleSource& roleSource) {
    // The order matters. A teacher's tile is settled first, whatever the other arguments say; then
    // a teacher looking at a student; what remains is a student's tile on a student's machine.
    // There, user 7 on the machine of owner 9 with redundant set gets the picture-only cards,
    // while user 9 gets the full ones.
    if (role == ZQParticipantRole::Teacher)
        return isTeacher ? statusForTeacherSelf(roleSource) : statusForTeacherFromStudnet();
    if (isTeacher)
        return statusForStudnetFromTeacher(roleSource);
    if (userId != ownerId && redundant)
        return statusForRedundentStudent();
    return statusForStudnetSelf();
}

ZQMStatusTable ZQMContainerFactory::statusForTeacherSelf(const ZQRoleSource& roleSource) {
    // There is no entry for "1" here, so a lookup for the limited state finds no card in this
    // table.
    return {{CameraOff, card(stateText(roleSource, "State_Camera_Off"),
                             stateText(roleSource, "State_Camera_Off_Tip"), "status_camera_close")}};
}

ZQMStatusTable ZQMContainerFactory::statusForTeacherFromStudnet() {
    return {{CameraOff, card(QStringLiteral("老师摄像头已关闭"), QStringLiteral(""), "status_camera_close")}};
}

ZQMStatusTable ZQMContainerFactory::statusForStudnetFromTeacher(const ZQRoleSource& roleSource) {
    return {
        {CameraOff, card(stateText(roleSource, "State_Behavior_Not_Friendly"),
                         stateText(roleSource, "Behavior_Not_Friendly_BeClosed"), "status_camera_close")}};
}

ZQMStatusTable ZQMContainerFactory::statusForStudnetSelf() {
    // Both states have a card. When both bits are set, the container asks for "4", so the camera
    // card is shown.
    return {{CameraOff, card(QStringLiteral("行为不友好"), QStringLiteral("已被老师关闭视频画面"),
                             "status_camera_close")},
            {Limited, card(QStringLiteral("您的设备性能较差"), QStringLiteral("将看不到其他学生的视频画面"),
                           "status_limit")}};
}

ZQMStatusTable ZQMContainerFactory::statusForRedundentStudent() {
    // Null texts, as the container in its redundant form has no labels to put them in.
    return {{CameraOff, card(QString(), QString(), "status_camera_close")},
            {Limited, card(QString(), QString(), "status_limit")}};
}
