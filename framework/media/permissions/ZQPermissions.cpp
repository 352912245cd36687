#include "ZQPermissions.h"

ZQPermissions::ZQPermissions(Type permissionType, QObject* parent)
    : QObject(parent)
    , m_permissionType(permissionType) {}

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
    const Status status = permissionStatus();
    if (status == NotDetermined) {
        requestPermission();
        return;
    }
    if (handler)
        handler(status, m_permissionType);
}
