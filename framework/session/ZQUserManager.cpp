#include "ZQUserManager.h"

#include "http/ZQRequestManager.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/process/ZQSharedObject.h"
#include "session/ZQUserInfoRequest.h"

#include <QDateTime>

ZQUserManager::ZQUserManager(ZQRequestManager& sender, ZQNotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_sender(sender)
    , m_notifications(notifications) {}

ZQUserManager& ZQUserManager::sharedManager() {
    return ZQSharedObject<ZQUserManager>::get();
}

void ZQUserManager::setAuthToken(const QString& token) {
    m_sender.setTokenAuthentication(token);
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
    m_notifications.post(QLatin1String(ZQNotificationNames::Login));
}

void ZQUserManager::logout() {
    m_webAuthToken.clear();
    m_userId = 0;
    setAuthToken(QString());
}

void ZQUserManager::getUserInfo() {
    if (m_infoTask)
        m_infoTask->cancel();
    m_reqTimestamp = m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
    const qint64 stamp = m_reqTimestamp;
    m_infoTask = m_sender.sendRequest(
        ZQUserInfoRequest::requestWithUserType(quint64(m_userType)), this,
        [this, stamp](const QVariant& result, const std::optional<ZQRequestError>& error) {
            if (stamp != m_reqTimestamp)
                return;
            std::optional<ZQUser> user;
            if (result.metaType() == QMetaType::fromType<ZQUser>())
                user = result.value<ZQUser>();
            onInfoTaskHandler(user, error);
        });
}

void ZQUserManager::onInfoTaskHandler(const std::optional<ZQUser>& user,
                                      const std::optional<ZQRequestError>& error) {
    Q_UNUSED(error)
    if (user)
        m_userId = user->uid;
    m_notifications.post(QLatin1String(ZQNotificationNames::UpdateUserId), QVariant(m_userId));
}
