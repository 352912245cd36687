/*
 * Measures how fast four public sites answer by pinging them in parallel and gathering one text
 * per site. Both entry points, the plain test and the in-room variant, pass their keys to
 * pingSites, whose callbacks fill m_values until each requested key has an answer. The result is
 * then shaped by resultFor, which failureResult also uses after filling the gaps, so complete and
 * partial outcomes look alike to the caller.
 */
#include "ZQPreClassTestPingOtherTask.h"

#include "network/device/ZQPing.h"
#include "network/ping/ZQPinger.h"
#include "platform/settings/ZQSettings.h"
#include "session/ZQRoleSource.h"

namespace {
const QString kQQ = QStringLiteral("qq");
const QString kGoogle = QStringLiteral("google");
const QString kFacebook = QStringLiteral("facebook");
const QString kBaidu = QStringLiteral("baidu");
} // namespace

ZQPreClassTestPingOtherTask::ZQPreClassTestPingOtherTask(std::shared_ptr<ZQPinger> pinger,
                                                         const ZQRoleSource& role, Sites sites, int timeoutMs,
                                                         QObject* parent, ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_pinger(std::move(pinger))
    , m_role(role)
    , m_sites(std::move(sites)) {}

ZQPreClassTestPingOtherTask::Sites ZQPreClassTestPingOtherTask::configuredSites() {
    const ZQSettings& settings = ZQSettings::shared();
    // Trimmed, so that stray blanks around a configured name do not become part of the host.
    auto host = [&](const char* key) { return settings.value(QLatin1String(key)).trimmed(); };
    return {{kQQ, host(ZQSettings::PublicHostQQ)},
            {kGoogle, host(ZQSettings::PublicHostGoogle)},
            {kFacebook, host(ZQSettings::PublicHostFacebook)},
            {kBaidu, host(ZQSettings::PublicHostBaidu)}};
}

QString ZQPreClassTestPingOtherTask::valueFor(const QString& pingOutput) {
    // The mean is over every probe sent, lost ones counting as no time.
    return QString::asprintf("%.2f", ZQPing::meanReplyTime(pingOutput));
}

void ZQPreClassTestPingOtherTask::startTest() {
    pingSites({kQQ, kGoogle, kFacebook, kBaidu});
}

void ZQPreClassTestPingOtherTask::startPingTaskInRoomWithCompletion(Completion completion) {
    startVariant(std::move(completion), [this] {
        pingSites(m_role.isTeacher() ? QStringList{kGoogle, kFacebook} : QStringList{kQQ, kBaidu});
    });
}

void ZQPreClassTestPingOtherTask::pingSites(const QStringList& keys) {
    // Set before the pinger is checked: failureResult reads this list to know which sites owe a
    // "0.00".
    m_pinged = keys;
    if (!m_pinger) {
        finish(failureResult());
        return;
    }
    // One context object for the whole round, so stopTest can drop all the pings with a single
    // delete.
    m_pings = new QObject(this);
    for (const QString& key : keys) {
        ZQPingRequest request;
        request.host = m_sites.value(key);
        request.count = ProbeCount;
        request.timeoutMs = ProbeTimeoutMs;
        m_pinger->ping(request, m_pings, [this, key](const ZQPingOutput& output) {
            m_values.insert(key, valueFor(output.standardOutput));
            // m_values is keyed by site, so the answers may come in any order; the last missing
            // key ends the test.
            if (m_values.size() == m_pinged.size())
                finish(resultFor(m_values));
        });
    }
}

QVariantMap ZQPreClassTestPingOtherTask::resultFor(QMap<QString, QString> values) const {
    // Two values mean the in-room variant. A student's {"qq": "12.50", "baidu": "0.00"} gains
    // "google" and "facebook" as "0". The role is read again here and must still be the one the
    // round started with, or these inserts would replace measured values.
    if (values.size() == 2) {
        const QStringList others =
            m_role.isTeacher() ? QStringList{kQQ, kBaidu} : QStringList{kGoogle, kFacebook};
        for (const QString& key : others)
            values.insert(key, QStringLiteral("0"));
    }
    QVariantMap map;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        map.insert(it.key(), it.value());
    return {{QStringLiteral("pingThirdParty"), map}};
}

QVariantMap ZQPreClassTestPingOtherTask::failureResult() const {
    // What has been measured stays; a site that has not answered did not answer.
    QMap<QString, QString> values = m_values;
    // Filling up to the requested keys also brings an in-room round to exactly two values, which
    // resultFor relies on to recognise it.
    for (const QString& key : m_pinged) {
        if (!values.contains(key))
            values.insert(key, QStringLiteral("0.00"));
    }
    return resultFor(values);
}

void ZQPreClassTestPingOtherTask::stopTest() {
    delete m_pings.data();
}
