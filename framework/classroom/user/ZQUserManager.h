#pragma once

#include <QObject>
#include <QString>

// The logged-in user: role (0 student, 1 teacher), login token and user id.
// Login, logout and the stored user record are completed with the classroom core.
class ZQUserManager : public QObject {
    Q_OBJECT
public:
    enum UserType { Student = 0, Teacher = 1 };

    static ZQUserManager& sharedManager();

    int userType() const { return m_userType; }
    void setUserType(int type) { m_userType = type; }
    bool isTeacher() const { return m_userType == Teacher; }
    bool isStudent() const { return m_userType == Student; }

    QString authToken() const { return m_authToken; }
    void setAuthToken(const QString& token);

    quint64 userId() const { return m_userId; }
    void setUserId(quint64 userId) { m_userId = userId; }

Q_SIGNALS:
    void authTokenChanged(const QString& token);

private:
    ZQUserManager() = default;

    int m_userType = Student;
    QString m_authToken;
    quint64 m_userId = 0;
};
