#include "ZQPreClassTestIPTask.h"

#include "platform/settings/ZQSettings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace {
// The text from the end of the marker to the next "<br/>", trimmed; empty
// when either is missing.
QString between(const QString& body, const QString& marker) {
    const qsizetype start = body.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    const qsizetype end = body.indexOf(QLatin1String("<br/>"), from);
    if (end < 0)
        return {};
    return body.mid(from, end - from).trimmed();
}
} // namespace

ZQPreClassTestIPTask::ZQPreClassTestIPTask(QUrl echoPage, int timeoutMs, int requestTimeoutMs,
                                           QObject* parent, ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_echoPage(std::move(echoPage))
    , m_requestTimeoutMs(requestTimeoutMs) {}

QUrl ZQPreClassTestIPTask::configuredEchoPage() {
    return QUrl(ZQSettings::shared().value(QLatin1String(ZQSettings::PreClassIpEchoPage)).trimmed());
}

QVariantMap ZQPreClassTestIPTask::resultForBody(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    const QString dnsMarker = QStringLiteral("<b>DNS IP:</b>");
    if (decoder.hasError() || !text.contains(dnsMarker))
        return {{QStringLiteral("ip"), QString()}, {QStringLiteral("dns"), QString()}};
    return {{QStringLiteral("ip"), between(text, QStringLiteral("<b>Client IP:</b>"))},
            {QStringLiteral("dns"), between(text, dnsMarker)}};
}

ZQPreClassTestIPTask::~ZQPreClassTestIPTask() {
    // Before the members go: the requests' ends must not reach a half-destroyed task.
    stopTest();
}

void ZQPreClassTestIPTask::startTest() {
    QNetworkRequest request(m_echoPage);
    request.setTransferTimeout(m_requestTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_reply = nullptr;
        reply->deleteLater();
        // A transport error (the silence time-out among them) leaves both addresses empty.
        finish(reply->error() == QNetworkReply::NoError ? resultForBody(reply->readAll()) : failureResult());
    });
}

void ZQPreClassTestIPTask::stopTest() {
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
}
