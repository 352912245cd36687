/*
 * Keeps location and network-provider values behind one mutex, which each getter and setter holds
 * while it copies a value. Location requests are only counted as tokens in a set: startLocation
 * adds one, stopLocation removes it, and isUpdating tells whether some remain. The address and
 * provider can also arrive together as a JSON answer.
 */
#include "ZQLocationManager.h"

#include "platform/process/ZQSharedObject.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

ZQLocationManager& ZQLocationManager::sharedInstance() {
    return ZQSharedObject<ZQLocationManager>::get();
}

bool ZQLocationManager::canLocation() {
    return false;
}

QString ZQLocationManager::startLocation() {
    // The token is the current time in seconds with three decimals, so 1500 ms would give "1.500".
    // Callers must keep it to end their request.
    const QString token = QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 'f', 3);
    QMutexLocker locker(&m_mutex);
    m_tokenSet.insert(token);
    return token;
}

void ZQLocationManager::stopLocation(const QString& token) {
    QMutexLocker locker(&m_mutex);
    m_tokenSet.remove(token);
}

bool ZQLocationManager::isUpdating() const {
    QMutexLocker locker(&m_mutex);
    return !m_tokenSet.isEmpty();
}

ZQLocationManager::Coordinate ZQLocationManager::getDelta(const Coordinate&) {
    return {};
}

void ZQLocationManager::onIpAndIspCallBack(const QByteArray& data) {
    // Data that isn't valid JSON parses to an empty object, so it clears both values instead of
    // keeping the old ones. Parsing is done before the lock is taken, which keeps readers from
    // waiting on it.
    const QJsonObject answer = QJsonDocument::fromJson(data).object();
    const QJsonObject fields = answer.value(QStringLiteral("data")).toObject();
    auto text = [&](const char* key) {
        const QJsonValue value = fields.value(QLatin1String(key));
        // A number or other non-string value counts as absent and gives a null string.
        return value.isString() ? value.toString() : QString();
    };
    QMutexLocker locker(&m_mutex);
    m_clientIp = text("ip");
    m_clientIsp = text("isp");
}

ZQLocationManager::Coordinate ZQLocationManager::locCoordinate() const {
    // The lock keeps latitude and longitude from the same update together.
    QMutexLocker locker(&m_mutex);
    return m_locCoordinate;
}

void ZQLocationManager::setLocCoordinate(const Coordinate& coordinate) {
    QMutexLocker locker(&m_mutex);
    m_locCoordinate = coordinate;
}

QString ZQLocationManager::locCountry() const {
    QMutexLocker locker(&m_mutex);
    return m_locCountry;
}

void ZQLocationManager::setLocCountry(const QString& country) {
    QMutexLocker locker(&m_mutex);
    m_locCountry = country;
}

QString ZQLocationManager::locCity() const {
    QMutexLocker locker(&m_mutex);
    return m_locCity;
}

void ZQLocationManager::setLocCity(const QString& city) {
    QMutexLocker locker(&m_mutex);
    m_locCity = city;
}

QString ZQLocationManager::clientIp() const {
    QMutexLocker locker(&m_mutex);
    return m_clientIp;
}

void ZQLocationManager::setClientIp(const QString& ip) {
    QMutexLocker locker(&m_mutex);
    m_clientIp = ip;
}

QString ZQLocationManager::clientIsp() const {
    QMutexLocker locker(&m_mutex);
    return m_clientIsp;
}

void ZQLocationManager::setClientIsp(const QString& isp) {
    QMutexLocker locker(&m_mutex);
    m_clientIsp = isp;
}
