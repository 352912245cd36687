/*
 * Sends the report as an object that keeps itself alive. The static send creates it with the
 * network client as its child, posts the body and returns at once, so the caller holds nothing.
 * The reply's finished signal then drives the rest: a failure is logged, the reload notification
 * goes out in either case, and the report deletes itself.
 */
#include "ZQTrainingExitReport.h"

#include "http/ZQAPIConstants.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/settings/ZQSettings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcTraining, "tandeo.training")

ZQTrainingExitReport::ZQTrainingExitReport(ZQNotificationCenter& notifications)
    : QObject(QCoreApplication::instance())
    , m_notifications(notifications)
    , m_manager(new QNetworkAccessManager(this)) {}

QString ZQTrainingExitReport::url() {
    // The request carries the login token: it takes the gateway's configured
    // scheme like every other call of the gateway.
    return ZQAPIHost::endpoint(ZQSettings::ApiGateway, Path);
}

void ZQTrainingExitReport::send(const QString& userId, const QString& courseId, const QString& token,
                                ZQNotificationCenter& notifications) {
    auto* report = new ZQTrainingExitReport(notifications);
    QNetworkRequest request{QUrl(url())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Without a token the header is left out altogether instead of being sent empty.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token.toUtf8());
    // Running into this limit aborts the transfer, which also emits finished, so the handler below
    // runs even when the server stays silent.
    request.setTransferTimeout(TimeoutMs);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("assignUserId"), userId},
                                                      {QStringLiteral("courseId"), courseId}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply* reply = report->m_manager->post(request, body);
    // With the report as context object, the connection ends with it, so the lambda can't run on a
    // destroyed report.
    connect(reply, &QNetworkReply::finished, report, [report, reply] {
        if (reply->error() != QNetworkReply::NoError)
            qCInfo(lcTraining).noquote() << "training exit report failed:" << reply->errorString();
        // The reply is still emitting its signal here, so it is deleted from the event loop and
        // not on the spot.
        reply->deleteLater();
        report->m_notifications.post(QLatin1String(ZQNotificationNames::MacWebReload));
        report->deleteLater();
    });
}
