#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ZQPermissionDelegate;

// The permission to capture one kind of device: 1 camera, 2 microphone.
// Status: 0 not decided yet, 1 not allowed, 2 allowed.
class ZQPermissions : public QObject {
    Q_OBJECT
public:
    enum Type : qint64 { Camera = 1, Microphone = 2 };
    enum Status : qint64 { NotDetermined = 0, Denied = 1, Authorized = 2 };
    using Handler = std::function<void(Status status, Type type)>;

    explicit ZQPermissions(Type permissionType, QObject* parent = nullptr);

    Type permissionType() const { return m_permissionType; }
    void setPermissionType(Type type) { m_permissionType = type; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQPermissionDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    virtual Status permissionStatus() const { return NotDetermined; }
    void requestAccess();
    // Undecided: the system is asked and only the delegate hears the outcome.
    // The handler must be given: without one nothing is asked, and a line is logged.
    void requestAccessWithHandler(const Handler& handler);
    virtual void requestPermission() {}

protected:
    void tellDelegate(Status status);

private:
    Type m_permissionType;
    QPointer<QObject> m_delegateOwner;
    ZQPermissionDelegate* m_delegate = nullptr;
};

// Told the outcome of a system request for capture access.
class ZQPermissionDelegate {
public:
    virtual ~ZQPermissionDelegate() = default;
    virtual void zqPermissionDidRequest(ZQPermissions* permission, ZQPermissions::Status status) = 0;
};
