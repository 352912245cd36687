#include "ZQUserManager.h"

#include "platform/notifications/ZQNotificationCenter.h"
#include "http/ZQRequestManager.h"
#include "ZQUserInfoRequest.h"

#include <QDateTime>

ZQUserManager& ZQUserManager::sharedManager() {
    static ZQUserManager* instance = new ZQUserManager;
    return *instance;
}

void ZQUserManager::setAuthToken(const QString& token) {
    ZQRequestManager::sharedManager().setTokenAuthentication(token);
    if (token == m_authToken)
        return;
    m_authToken = token;
    Q_EMIT authTokenChanged(token);
}

void ZQUserManager::loginWithAuthToken(const QString& token) {
    if (token.isEmpty())
        return;
    m_webAuthToken = token;
    setAuthToken(token);
    getUserInfo();
    ZQNotificationCenter::defaultCenter().post(QLatin1String(LoginNotification));
}

void ZQUserManager::logout() {
    m_webAuthToken.clear();
    m_userId = 0;
    setAuthToken(QString());
}

bool ZQUserManager::isWebLogin() {
    return !sharedManager().m_webAuthToken.isEmpty();
}

void ZQUserManager::getUserInfo() {
    if (m_infoTask)
        m_infoTask->cancel();
    m_reqTimestamp = m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
    const qint64 stamp = m_reqTimestamp;
    QPointer<ZQUserManager> self(this);
    m_infoTask = ZQRequestManager::sharedManager().sendRequest(
        ZQUserInfoRequest::requestWithUserType(quint64(m_userType)),
        [self, stamp](const QVariant& result, const std::optional<ZQRequestError>& error) {
            if (!self || stamp != self->m_reqTimestamp)
                return;
            std::optional<ZQUser> user;
            if (result.metaType() == QMetaType::fromType<ZQUser>())
                user = result.value<ZQUser>();
            self->onInfoTaskHandler(user, error);
        });
}

void ZQUserManager::onInfoTaskHandler(const std::optional<ZQUser>& user,
                                      const std::optional<ZQRequestError>& error) {
    Q_UNUSED(error)
    if (user)
        m_userId = user->uid;
    ZQNotificationCenter::defaultCenter().post(QStringLiteral("ZQUpdateUserIdNotification"),
                                               QVariant(m_userId));
}
