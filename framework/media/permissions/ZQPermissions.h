#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ZQPermissions;

// Told the outcome of a system request for capture access.
class ZQPermissionDelegate {
public:
    virtual ~ZQPermissionDelegate() = default;
    virtual void zqPermissionDidRequest(ZQPermissions* permission, qint64 status) = 0;
};

// The permission to capture one kind of device: 1 camera, 2 microphone.
// Status: 0 not decided yet, 1 not allowed, 2 allowed.
class ZQPermissions : public QObject {
    Q_OBJECT
public:
    enum Type : qint64 { Camera = 1, Microphone = 2 };
    enum Status : qint64 { NotDetermined = 0, Denied = 1, Authorized = 2 };
    using Handler = std::function<void(qint64 status, qint64 type)>;

    explicit ZQPermissions(qint64 permissionType, QObject* parent = nullptr);

    qint64 permissionType() const { return m_permissionType; }
    void setPermissionType(qint64 type) { m_permissionType = type; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQPermissionDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    virtual qint64 permissionStatus() const { return NotDetermined; }
    void requestAccess();
    // Undecided: the system is asked and only the delegate hears the outcome.
    void requestAccessWithHandler(const Handler& handler);
    virtual void requestPermission() {}

protected:
    void tellDelegate(qint64 status);

private:
    qint64 m_permissionType;
    QPointer<QObject> m_delegateOwner;
    ZQPermissionDelegate* m_delegate = nullptr;
};
