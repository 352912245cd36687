/*
 * Keeps the logged-in user's state in step with three stores and the request sender. Construction
 * restores the state; a login saves token and role and then fetches the profile, whose reply sets
 * the id and saves it. Logout clears the state and bumps a session counter, so a late reply cannot
 * restore the old id. Listeners learn of changes through Qt signals and posted notifications.
 */
#include "ZQUserManager.h"

#include "http/ZQRequestManager.h"
#include "platform/keychain/ZQSecretStore.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQUserInfoRequest.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUser, "tandeo.user")

namespace {

const QString UserInfoFile = QStringLiteral("UserInfo");

QString key(const char* name) {
    return QLatin1String(name);
}

// A stored id: a whole number that is not negative. Anything else is no id.
std::optional<quint64> storedId(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok || id < 0)
        return std::nullopt;
    return quint64(id);
}

} // namespace

// The stores hold references to the settings and the secret store, so both must outlive the
// manager. An empty clock falls back to the system clock.
ZQUserManager::ZQUserManager(ZQRequestManager& sender, ZQNotificationCenter& notifications, Stores stores,
                             Clock clock, QObject* parent)
    : QObject(parent)
    , m_sender(sender)
    , m_notifications(notifications)
    , m_stores(std::move(stores))
    , m_clock(clock ? std::move(clock) : Clock(ZQSystemClock)) {
    restore();
}

ZQUserManager& ZQUserManager::sharedManager() {
    return ZQSharedObject<ZQUserManager>::get();
}

void ZQUserManager::restore() {
    QSettings& defaults = m_stores.userDefaults;
    // Without a user record the secret store is not read at all, and the run starts with no token
    // and the student role.
    if (defaults.contains(key(ZQUserDefaultsKeys::UserInfo))) {
        QVariantMap record = defaults.value(key(ZQUserDefaultsKeys::UserInfo)).toMap();
        const std::optional<quint64> type = storedId(record.value(key(ZQUserDefaultsKeys::UserType), 0));
        // Checked before the cast, so the enum holds only its two values. A record without a role
        // counts as 0, student; a stored 5 is logged and leaves the default.
        if (type && (*type == Student || *type == Teacher))
            m_userType = UserType(*type);
        else
            qCWarning(lcUser) << "the stored role is no role; taking the student's";
        // A record written by an earlier build holds the token itself: it moves to the secret store.
        const QString legacyToken = record.value(key(ZQUserDefaultsKeys::UserToken)).toString();
        if (!legacyToken.isEmpty()) {
            // The secret is written before the record loses its token, so an interruption in
            // between leaves a copy in the record.
            m_stores.secrets.write(key(ZQUserDefaultsKeys::UserToken), legacyToken);
            record.remove(key(ZQUserDefaultsKeys::UserToken));
            defaults.setValue(key(ZQUserDefaultsKeys::UserInfo), record);
            defaults.sync();
            m_authToken = legacyToken;
        } else {
            m_authToken = m_stores.secrets.read(key(ZQUserDefaultsKeys::UserToken)).value_or(QString());
        }
        m_sender.setTokenAuthentication(m_authToken);
    }
    // The id is restored independently of the user record, from its own file.
    if (const std::optional<QVariantMap> info = m_stores.files.dataByName(UserInfoFile)) {
        if (const std::optional<quint64> uid = storedId(info->value(key(ZQUserDefaultsKeys::UserId))))
            m_uid = *uid;
        else
            qCWarning(lcUser) << "the stored user id is no id; starting without one";
    }
}

void ZQUserManager::setAuthToken(const QString& token) {
    // The sender is given the token even when it is unchanged; only the signal is limited to real
    // changes.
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
    m_stores.secrets.write(key(ZQUserDefaultsKeys::UserToken), token);
    // Replaces the whole record, leaving the role as its only entry; the token stays out of the
    // user defaults.
    m_stores.userDefaults.setValue(key(ZQUserDefaultsKeys::UserInfo),
                                   QVariantMap{{key(ZQUserDefaultsKeys::UserType), quint64(m_userType)}});
    m_stores.userDefaults.sync();
    getUserInfo();
    // Posted last, so receivers already find the token and role in place. The profile has only
    // been requested, so the id may still be the earlier one.
    m_notifications.post(QLatin1String(ZQNotificationNames::Login));
}

void ZQUserManager::logout() {
    // A profile on its way belongs to the user who leaves: it must not bring
    // back their id.
    ++m_session;
    if (m_infoTask)
        m_infoTask->cancel();
    m_infoTask = nullptr;
    m_webAuthToken.clear();
    m_uid = 0;
    // The page's id belongs to the user who leaves: the next user of the run must not report under it.
    m_webLocUid = 0;
    // Takes the token from the sender as well, and signals the change if there was one. The ids
    // are already 0 when listeners run.
    setAuthToken(QString());
    m_stores.userDefaults.remove(key(ZQUserDefaultsKeys::UserInfo));
    m_stores.userDefaults.sync();
    m_stores.secrets.remove(key(ZQUserDefaultsKeys::UserToken));
    m_stores.files.removeByName(UserInfoFile);
}

// The profile reply writes the same file, so whichever comes last is restored at the next start.
// During the run userId() prefers the page's id.
void ZQUserManager::updateWebLocUid(quint64 userId) {
    m_webLocUid = userId;
    // A page without the own id says nothing about the id to keep.
    if (userId != 0)
        m_stores.files.saveInfo({{key(ZQUserDefaultsKeys::UserId), userId}}, UserInfoFile);
}

void ZQUserManager::getUserInfo() {
    if (m_infoTask)
        m_infoTask->cancel();
    // Integer division drops the fraction of a second: 1999 becomes 1 and 2000 becomes 2.
    m_reqTimestamp = m_clock() / 1000;
    const qint64 stamp = m_reqTimestamp;
    const quint64 session = m_session;
    m_infoTask = m_sender.sendRequest(
        ZQUserInfoRequest::requestWithUserType(quint64(m_userType)), this,
        [this, stamp, session](const QVariant& result, const std::optional<ZQRequestError>& error) {
            // A fetch begun in session 0 is dropped after a logout has made it 1, even if the
            // stamps still match.
            if (stamp != m_reqTimestamp || session != m_session)
                return;
            std::optional<ZQUser> user;
            // An empty result would convert to a default ZQUser with uid 0; testing the type keeps
            // "no profile" apart from "a profile without an id".
            if (result.metaType() == QMetaType::fromType<ZQUser>())
                user = result.value<ZQUser>();
            onInfoTaskHandler(user, error);
        });
}

void ZQUserManager::onInfoTaskHandler(const std::optional<ZQUser>& user,
                                      const std::optional<ZQRequestError>& error) {
    Q_UNUSED(error)
    // A reply without a usable id is a failed fetch: the id and its copies stay.
    if (user && user->uid == 0)
        qCWarning(lcUser) << "the profile names no usable user id; keeping the id" << m_uid;
    if (user && user->uid != 0) {
        m_uid = user->uid;
        m_stores.userDefaults.setValue(key(ZQUserDefaultsKeys::UserId), m_uid);
        m_stores.userDefaults.sync();
        m_stores.files.saveInfo({{key(ZQUserDefaultsKeys::UserId), m_uid}}, UserInfoFile);
        reportQosDeviceOnce();
    }
    // Posted after a failure too, with the id kept so far, so a waiting receiver still gets an
    // answer.
    m_notifications.post(QLatin1String(ZQNotificationNames::UpdateUserId), QVariant(m_uid));
}

void ZQUserManager::reportQosDeviceOnce() {
    // Reads the old flag and sets it in one step. Logout does not reset it, so a second login in
    // the same run asks for no further report.
    if (std::exchange(m_deviceReported, true))
        return;
    Q_EMIT deviceReportDue();
}
