/*
 * Reports a capture permission that is already decided straight away, and starts a system request
 * only while it is NotDetermined. Derived classes supply the status and the request.
 */
#include "ZQPermissions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPermissions, "tandeo.media.permissions")

ZQPermissions::ZQPermissions(Type permissionType, QObject* parent)
    : QObject(parent)
    , m_permissionType(permissionType) {}

// A delegate that was never set or has been destroyed reads as null, and the outcome is dropped.
void ZQPermissions::tellDelegate(Status status) {
    if (ZQPermissionDelegate* d = delegate())
        d->zqPermissionDidRequest(this, status);
}

void ZQPermissions::requestAccess() {
    const Status status = permissionStatus();
    if (status == NotDetermined)
        requestPermission();
    else
        tellDelegate(status);
}

void ZQPermissions::requestAccessWithHandler(const Handler& handler) {
    if (!handler) {
        qCWarning(lcPermissions) << "a capture permission was asked for without a handler; nothing is asked";
        return;
    }
    const Status status = permissionStatus();
    if (status == NotDetermined) {
        requestPermission();
        return;
    }
    handler(status, m_permissionType);
}
