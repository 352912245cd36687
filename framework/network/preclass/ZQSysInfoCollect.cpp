/*
 * Builds two maps of system facts and posts one of them, with no task, timer or state of its own.
 * runForTRTest hands its map back to the caller, while run sends what classroomFacts returns and
 * drops the reply. Both maps are read on the calling thread before the function returns. They name
 * the same values differently, such as "Ip" and "clientIP", so one cannot stand in for the other.
 */
#include "ZQSysInfoCollect.h"

#include "ZQInfoShowRequest.h"
#include "classroom/context/ZQClassroomContext.h"
#include "http/ZQRequestManager.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQLocationManager.h"
#include "tasks/ZQPreClassTestAreaTask.h"

#include <QDateTime>
#include <QSysInfo>
#include <QTimeZone>
#include <QVersionNumber>

namespace {
// Leaves the key out for an empty value, so a reader of the map must expect a missing entry and
// not an empty text.
void insertUnlessEmpty(QVariantMap& map, const QString& key, const QString& value) {
    if (!value.isEmpty())
        map.insert(key, value);
}
} // namespace

QString ZQSysInfoCollect::getCpuModelName() {
    return ZQDeviceInfo::cpuModel().trimmed();
}

QVariantMap ZQSysInfoCollect::runForTRTest(const ZQClassroomContext& classroom,
                                           const ZQLocationManager& location) {
    // The collector reads the desktop client's system as macOS.
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    // A segment the version lacks counts as 0, so there are always three numbers: "14.5" gives
    // "Mac OS X 14.5.0", and a text that does not start with a number gives "Mac OS X 0.0.0".
    QVariantMap facts{
        {QStringLiteral("os"), QStringLiteral("Mac OS X %1.%2.%3")
                                   .arg(version.majorVersion())
                                   .arg(version.minorVersion())
                                   .arg(version.microVersion())},
        {QStringLiteral("FPS"), classroom.teacherFps()},
        {QStringLiteral("BPS"), classroom.teacherBps()},
        {QStringLiteral("Cpu"), getCpuModelName()},
        {QStringLiteral("ram"), ZQDeviceInfo::physicalMemory()},
        {QStringLiteral("vpnConnected"), ZQDeviceInfo::isVPNConnected()},
    };
    // The country goes under "Adress" here; classroomFacts puts the same value under "country".
    insertUnlessEmpty(facts, QStringLiteral("Adress"), location.locCountry());
    insertUnlessEmpty(facts, QStringLiteral("city"), location.locCity());
    insertUnlessEmpty(facts, QStringLiteral("Ip"), location.clientIp());
    return facts;
}

QVariantMap ZQSysInfoCollect::classroomFacts(quint64 userId, const ZQLocationManager& location) {
    // Read once, so that the total and the free size below come from the same reading.
    const QVariantMap disk = ZQDeviceInfo::systemDiskSizeInfo();
    // Unlike the location texts, the coordinate is put in unconditionally.
    const ZQLocationManager::Coordinate coordinate = location.locCoordinate();
    // The system version is the product version as it stands, not padded to three numbers as in
    // runForTRTest: "14.5" gives "Mac OSX 14.5".
    QVariantMap facts{
        {QStringLiteral("accountId"), userId},
        {QStringLiteral("clientType"), QStringLiteral("iPad")},
        {QStringLiteral("tandeoAppVersion"), ZQDeviceInfo::appVersionString()},
        {QStringLiteral("systemVersion"), QStringLiteral("Mac OSX %1").arg(QSysInfo::productVersion())},
        {QStringLiteral("device"), ZQDeviceInfo::getCurrentDeviceModel()},
        {QStringLiteral("timezone"), ZQPreClassTestAreaTask::timeZoneDescription(
                                         QTimeZone::systemTimeZone(), QDateTime::currentDateTime())},
        {QStringLiteral("diskSize"), disk.value(QStringLiteral("total"))},
        {QStringLiteral("diskFree"), disk.value(QStringLiteral("free"))},
        {QStringLiteral("physicalMemory"), ZQDeviceInfo::physicalMemory()},
        {QStringLiteral("vpnConnected"), ZQDeviceInfo::isVPNConnected()},
        {QStringLiteral("location"), QVariantMap{{QStringLiteral("lon"), coordinate.longitude},
                                                 {QStringLiteral("lat"), coordinate.latitude}}},
    };
    insertUnlessEmpty(facts, QStringLiteral("country"), location.locCountry());
    insertUnlessEmpty(facts, QStringLiteral("city"), location.locCity());
    insertUnlessEmpty(facts, QStringLiteral("clientIP"), location.clientIp());
    insertUnlessEmpty(facts, QStringLiteral("clientISP"), location.clientIsp());
    return facts;
}

void ZQSysInfoCollect::run(const QString& classroomId, ZQRequestManager& sender, quint64 userId,
                           const ZQLocationManager& location) {
    // Checked first, so that without a classroom the device is not even queried.
    if (classroomId.isEmpty())
        return;
    // This function is static and has no object of its own to pass, so the sender fills the place
    // where ZQRoomInfoCollecter passes itself.
    sender.sendRequest(
        ZQInfoShowRequest::requestWithClassroomId(classroomId, classroomFacts(userId, location)), &sender,
        [](const QVariant&, const std::optional<ZQRequestError>&) {});
}
