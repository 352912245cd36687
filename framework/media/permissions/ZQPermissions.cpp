#include "ZQPermissions.h"

ZQPermissions::ZQPermissions(qint64 permissionType, QObject* parent)
    : QObject(parent)
    , m_permissionType(permissionType) {}

void ZQPermissions::tellDelegate(qint64 status) {
    if (ZQPermissionDelegate* d = delegate())
        d->zqPermissionDidRequest(this, status);
}

void ZQPermissions::requestAccess() {
    const qint64 status = permissionStatus();
    if (status == NotDetermined)
        requestPermission();
    else
        tellDelegate(status);
}

void ZQPermissions::requestAccessWithHandler(const Handler& handler) {
    const qint64 status = permissionStatus();
    if (status == NotDetermined) {
        requestPermission();
        return;
    }
    if (handler)
        handler(status, m_permissionType);
}
