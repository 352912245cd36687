#pragma once

#include "http/ZQRequestError.h"
#include "platform/threading/ZQClock.h"
#include "session/ZQPlistStorage.h"
#include "session/ZQRoleSource.h"
#include "session/ZQUser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QSettings;
class ZQNotificationCenter;
class ZQRequestManager;
class ZQRequestTask;
class ZQSecretStore;

// The logged-in user: role (0 student, 1 teacher), login token and user id.
// The token lives in the secret store, the role in the user record of the user
// defaults and the id in the "UserInfo" property list, so a restart restores
// them; only a page's login makes a web login of the run.
class ZQUserManager : public QObject, public ZQRoleSource {
    Q_OBJECT
public:
    enum UserType : quint64 { Student = 0, Teacher = 1 };
    // For the profile fetch stamps, which count whole seconds.
    using Clock = ZQClock;

    // What a user manager keeps its record in.
    struct Stores {
        QSettings& userDefaults;
        ZQSecretStore& secrets;
        ZQPlistStorage files;
    };

    // Restores the record from the stores: the role, the token (handed to
    // the sender at once) and the id.
    ZQUserManager(ZQRequestManager& sender, ZQNotificationCenter& notifications, Stores stores,
                  Clock clock = {}, QObject* parent = nullptr);

    // The program's user.
    static ZQUserManager& sharedManager();

    // The user defaults the record is kept in, which keep the device's id too.
    QSettings& userDefaults() const { return m_stores.userDefaults; }

    UserType userType() const { return m_userType; }
    void setUserType(UserType type) { m_userType = type; }
    bool isTeacher() const override { return m_userType == Teacher; }
    bool isStudent() const override { return m_userType == Student; }
    // The teacher's container marks its user a teacher; the record is written at the next login.
    void teacherOnTheWay() { m_userType = Teacher; }

    QString authToken() const { return m_authToken; }
    // Also becomes the token of every later platform request.
    void setAuthToken(const QString& token);
    QString webAuthToken() const { return m_webAuthToken; }

    // A non-empty token becomes the web token and the login token, is kept in
    // the secret store with the role in the user record, every later platform
    // request carries it, the profile is fetched and the login notification
    // posted. An empty token is ignored.
    void loginWithAuthToken(const QString& token);
    // Clears the tokens and the ids, in memory and in the stores, and cancels
    // a running profile fetch; the role stays for the run.
    void logout();
    // A page has logged the user in during this run and nobody logged out since.
    bool isWebLogin() const { return !m_webAuthToken.isEmpty(); }

    // The profile's id (or the restored one); 0 until known.
    quint64 uid() const { return m_uid; }
    void setUid(quint64 uid) { m_uid = uid; }
    // The id a classroom page reported for the own user, 0 when none.
    quint64 webLocUid() const { return m_webLocUid; }
    // Sets the page's id and keeps it as the restored id of the next start;
    // 0 (no id) keeps the stored one.
    void updateWebLocUid(quint64 userId);
    // The page's id when there is one, else the profile's.
    quint64 userId() const { return m_webLocUid != 0 ? m_webLocUid : m_uid; }

    // Fetches the profile for the current role. A newer fetch cancels the
    // running one; a reply is handed on only while its fetch, stamped in whole
    // seconds, is still the latest.
    void getUserInfo();
    // A profile with a usable id sets and keeps the id and asks for the
    // device report once; a profile without one counts as a failed fetch. In
    // every case the user-id notification is posted with the uid.
    void onInfoTaskHandler(const std::optional<ZQUser>& user, const std::optional<ZQRequestError>& error);
    // The first call of a run asks for the device QoS report.
    void reportQosDeviceOnce();

Q_SIGNALS:
    void authTokenChanged(const QString& token);
    // The device QoS record of a start is due.
    void deviceReportDue();

private:
    void restore();

    ZQRequestManager& m_sender;
    ZQNotificationCenter& m_notifications;
    Stores m_stores;
    Clock m_clock;
    UserType m_userType = Student;
    QString m_authToken;
    QString m_webAuthToken;
    quint64 m_uid = 0;
    quint64 m_webLocUid = 0;
    QPointer<ZQRequestTask> m_infoTask;
    qint64 m_reqTimestamp = 0;
    // Counts logouts: a fetch started before one is not handed on after it.
    quint64 m_session = 0;
    bool m_deviceReported = false;
};
