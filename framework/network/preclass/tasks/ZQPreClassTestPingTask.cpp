/*
 * Fetches a list of addresses over HTTP, pings them all at once and reports them ordered by reply
 * time. startTest sends the request, onList turns its answer into pings, and the callback that
 * brings m_pending to zero hands the collected entries to resultFor. An HTTP error or an answer
 * that is not a JSON object ends the test with failureResult instead. stopTest can interrupt
 * either stage and also serves the destructor.
 */
#include "ZQPreClassTestPingTask.h"

#include "network/device/ZQPing.h"
#include "network/ping/ZQPinger.h"
#include "network/preclass/ZQPreClassTestValues.h"
#include "platform/settings/ZQSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcEndpointPing, "tandeo.preclass")
} // namespace

ZQPreClassTestPingTask::ZQPreClassTestPingTask(std::shared_ptr<ZQPinger> pinger, QUrl discovery,
                                               int timeoutMs, int requestTimeoutMs, QObject* parent,
                                               ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_pinger(std::move(pinger))
    , m_discovery(std::move(discovery))
    , m_requestTimeoutMs(requestTimeoutMs) {}

QUrl ZQPreClassTestPingTask::configuredDiscovery() {
    return QUrl(ZQSettings::shared().hostBase(QLatin1String(ZQSettings::PreClassEndpointDiscovery)) +
                QStringLiteral("/dispatcher/Discover.php?"));
}

QVariantMap ZQPreClassTestPingTask::resultFor(QList<QVariantMap> entries) {
    // The delay is read back from the text, such as "12.50ms", so sorting and the choice of the
    // best address use the rounded figure that is reported.
    auto delay = [](const QVariantMap& entry) {
        return ZQPreClassTestValues::floatValue(entry.value(QStringLiteral("result")).toString());
    };
    // Stable, so entries with equal delays keep the order in which their answers came.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QVariantMap& a, const QVariantMap& b) { return delay(a) < delay(b); });
    QVariantList list;
    QVariantMap result;
    for (const QVariantMap& entry : std::as_const(entries)) {
        list << entry;
        // Silent addresses have delay 0 and sort to the front, so the first non-zero one is the
        // fastest: of 0.00ms, 12.50ms and 30.10ms the second wins. When none answered,
        // "epBestResult" is left out.
        if (!result.contains(QStringLiteral("epBestResult")) && delay(entry) != 0)
            result.insert(QStringLiteral("epBestResult"), entry.value(QStringLiteral("ip")));
    }
    result.insert(QStringLiteral("pingEp"), list);
    return result;
}

QVariantMap ZQPreClassTestPingTask::failureResult() const {
    return {{QStringLiteral("pingEp"), QString()}};
}

ZQPreClassTestPingTask::~ZQPreClassTestPingTask() {
    // Before the members go: the requests' ends must not reach a half-destroyed task.
    stopTest();
}

void ZQPreClassTestPingTask::startTest() {
    QNetworkRequest request(m_discovery);
    // Ends a stalled request well before the whole test times out: by default 15 s without
    // progress against 30 s in total.
    request.setTransferTimeout(m_requestTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onList(reply); });
}

void ZQPreClassTestPingTask::onList(QNetworkReply* reply) {
    // Cleared first, so that stopTest no longer sees a reply that has already ended. The reply is
    // deleted later because this runs inside its own signal.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcEndpointPing) << "ZQPreClassTestPingTask fail";
        finish(failureResult());
        return;
    }
    qCInfo(lcEndpointPing) << "ZQPreClassTestPingTask success";
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    if (!answer.isObject()) {
        finish(failureResult());
        return;
    }
    QStringList addresses;
    // A missing "info" or one that is not an array yields no addresses, and elements other than
    // strings are skipped.
    for (const QJsonValue& address : answer.object().value(QStringLiteral("info")).toArray()) {
        if (address.isString())
            addresses << address.toString();
    }
    // Nothing to ping still counts as a result: "pingEp" is then an empty list, not the empty text
    // of a failure.
    if (addresses.isEmpty() || !m_pinger) {
        finish(resultFor({}));
        return;
    }
    // The full count is set before the first ping starts, so an early answer cannot bring it to
    // zero while others are still to be started.
    m_pending = addresses.size();
    m_pings = new QObject(this);
    for (const QString& address : std::as_const(addresses)) {
        m_pinger->ping(
            ZQPing::request(address, PingTimeoutMs), m_pings, [this, address](const ZQPingOutput& output) {
                const QString delay =
                    QString::asprintf("%.2fms", ZQPing::meanReplyTime(output.standardOutput));
                // Taken from the rounded text to agree with resultFor: a mean of 0.004 becomes
                // "0.00ms" and counts as unanswered in both places.
                const bool answered = ZQPreClassTestValues::floatValue(delay) != 0;
                m_entries << QVariantMap{
                    {QStringLiteral("ip"), address},
                    {QStringLiteral("result"), delay},
                    {QStringLiteral("flag"), answered ? QStringLiteral("true") : QStringLiteral("false")}};
                if (--m_pending == 0)
                    finish(resultFor(m_entries));
            });
    }
}

void ZQPreClassTestPingTask::stopTest() {
    // The QPointer turns null with the delete, so a second call, as from the destructor, does
    // nothing here.
    delete m_pings.data();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        // Disconnected before abort(), which emits finished at once and would otherwise run onList
        // and finish a test that is being stopped.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}
