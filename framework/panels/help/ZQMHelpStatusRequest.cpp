/*
 * Asks for one classroom's help tickets and folds their statuses into a single text, with
 * m_beingHandled as a by-product that stays readable until the next parse.
 */
#include "ZQMHelpStatusRequest.h"

#include "http/ZQAPIConstants.h"
#include "model/Enviroment.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQStringHelpers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

ZQMHelpStatusRequest::ZQMHelpStatusRequest(const ZQRoleSource& role, QString roomId, HelpText helpText)
    : m_role(role)
    , m_roomId(std::move(roomId))
    , m_helpText(std::move(helpText)) {
    // The fallback captures the role by reference, as m_role does, so the role source must outlive
    // this request.
    if (!m_helpText)
        m_helpText = [&role](const QString& key) { return ZQLocalize::helpTitle(role, key); };
}

QString ZQMHelpStatusRequest::requestUrl() const {
    const QString base = m_role.isTeacher() ? ZQM_HELP_STATUS_API_TEACHER() : ZQM_HELP_STATUS_API_STUDENT();
    // The id is one segment of the path, whatever it holds.
    return Enviroment::decorateURLString(base) + QString::fromLatin1(QUrl::toPercentEncoding(m_roomId));
}

QVariant ZQMHelpStatusRequest::parseJSON(const QJsonValue& data) {
    QString text;
    m_beingHandled = false;
    for (const QJsonValue& ticket : data.toArray()) {
        const std::optional<qint64> status = integerValue(ticket.toObject().value(QLatin1String("status")));
        if (!ticket.isObject() || !status)
            continue;
        // Status 0 ends the walk and its text wins; 1 or 6 outranks 4 in either order. So [4, 1]
        // and [1, 4] both give the processing text, while [4, 0, 1] gives the submitted one with
        // m_beingHandled false. If no status matches, the text stays empty.
        if (*status == 0) {
            text = m_helpText(QStringLiteral("HelpStatus_SubmitSuccess"));
            break;
        }
        if (*status == 1 || *status == 6) {
            text = m_helpText(QStringLiteral("HelpStatus_Processing"));
            m_beingHandled = true;
        } else if (*status == 4 && !m_beingHandled) {
            text = m_helpText(QStringLiteral("HelpStatus_Processed"));
        }
    }
    return text;
}
