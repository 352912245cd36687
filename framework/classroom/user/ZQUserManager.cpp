/*
 * Keeps one never-deleted user object for the process and signals its token only on change.
 */
#include "ZQUserManager.h"

ZQUserManager& ZQUserManager::sharedManager() {
    static ZQUserManager* instance = new ZQUserManager;
    return *instance;
}

void ZQUserManager::setAuthToken(const QString& token) {
    if (token == m_authToken)
        return;
    m_authToken = token;
    Q_EMIT authTokenChanged(token);
}
