#pragma once

#include "http/ZQRequestError.h"
#include "session/ZQRoleSource.h"
#include "session/ZQUser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ZQNotificationCenter;
class ZQRequestManager;
class ZQRequestTask;

// The logged-in user: role (0 student, 1 teacher), login token and user id.
class ZQUserManager : public QObject, public ZQRoleSource {
    Q_OBJECT
public:
    enum UserType { Student = 0, Teacher = 1 };

    // The token goes to the sender, the login and profile notifications to the centre.
    ZQUserManager(ZQRequestManager& sender, ZQNotificationCenter& notifications, QObject* parent = nullptr);

    // The program's user.
    static ZQUserManager& sharedManager();

    UserType userType() const { return m_userType; }
    void setUserType(UserType type) { m_userType = type; }
    bool isTeacher() const override { return m_userType == Teacher; }
    bool isStudent() const { return m_userType == Student; }

    QString authToken() const { return m_authToken; }
    // Also becomes the token of every later platform request.
    void setAuthToken(const QString& token);

    // A non-empty token becomes the web token and the login token, every later
    // platform request carries it, the profile is fetched and the login
    // notification posted. An empty token is ignored. The token stays in memory.
    void loginWithAuthToken(const QString& token);
    // Clears the web token, the login token and the user id.
    void logout();
    // A page has logged the user in during this run and nobody logged out since.
    bool isWebLogin() const { return !m_webAuthToken.isEmpty(); }

    quint64 userId() const { return m_userId; }
    void setUserId(quint64 userId) { m_userId = userId; }

    // Fetches the profile for the current role. A newer fetch cancels the
    // running one; a reply is handed on only while its fetch, stamped in whole
    // seconds, is still the latest.
    void getUserInfo();
    // A profile sets the user id; with or without one, the user-id
    // notification is posted with the current id.
    void onInfoTaskHandler(const std::optional<ZQUser>& user, const std::optional<ZQRequestError>& error);

    // Seconds since 1970 for the fetch stamps; tests replace it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void authTokenChanged(const QString& token);

private:
    ZQRequestManager& m_sender;
    ZQNotificationCenter& m_notifications;
    UserType m_userType = Student;
    QString m_authToken;
    QString m_webAuthToken;
    quint64 m_userId = 0;
    QPointer<ZQRequestTask> m_infoTask;
    qint64 m_reqTimestamp = 0;
    std::function<qint64()> m_clock;
};
