/*
 * Fetches the server's time and keeps its distance from the local clock, which
 * correctedTimestamp() adds to later readings. startRequest() sends, repeats itself on errors and
 * hands a successful answer to onCallRequest(), which stores the offset. The offset and its flag
 * are atomics, so readers need no lock.
 */
#include "ZQTimeNow.h"

#include "http/ZQAPIConstants.h"
#include "http/ZQRequestManager.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"
#include "session/ZQRoleSource.h"

#include <QDateTime>
#include <QJsonObject>

QString ZQTimeRequest::requestUrl() const {
    const QString role = m_isTeacher ? QStringLiteral("teacher") : QStringLiteral("student");
    const QString path = QStringLiteral("/%1/api/v1/common/utils/servertime").arg(role);
    // The temporary Latin-1 bytes live until this statement ends, so the pointer is valid during
    // the call.
    return ZQAPIHost::endpoint(ZQSettings::ApiGateway, path.toLatin1().constData());
}

bool ZQTimeRequest::validResponse(const QJsonValue& response) const {
    return response.isObject();
}

ZQTimeNow& ZQTimeNow::shareInstance() {
    return ZQSharedObject<ZQTimeNow>::get();
}

ZQTimeNow::ZQTimeNow(ZQRequestManager& sender, const ZQRoleSource& role, Clock clock, Start start,
                     QObject* parent)
    : QObject(parent)
    , m_sender(sender)
    , m_role(role)
    , m_clock(clock ? std::move(clock) : Clock(ZQSystemClock)) {
    if (start == Start::AtOnce)
        startRequest();
}

void ZQTimeNow::start() {
    if (m_requestsSent == 0)
        startRequest();
}

qint64 ZQTimeNow::correctedTimestamp() const {
    double t = double(m_clock());
    if (m_corrected.load())
        t += m_offset.load();
    return static_cast<qint64>(t);
}

void ZQTimeNow::startRequest() {
    ++m_requestsSent;
    m_timeApi =
        m_sender.sendRequest(std::make_shared<ZQTimeRequest>(m_role.isTeacher()), this,
                             [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                 if (!error) {
                                     onCallRequest(result);
                                     return;
                                 }
                                 // Retries follow at once, without a pause. With 5 retries to
                                 // spend, the sixth failed request is the last, and start() does
                                 // not begin again.
                                 if (m_errorCount > 0) {
                                     --m_errorCount;
                                     startRequest();
                                 }
                             });
}

void ZQTimeNow::onCallRequest(const QVariant& data) {
    m_timeApi.clear();
    const QJsonValue serverTime = data.value<QJsonValue>().toObject().value(QStringLiteral("serverTime"));
    // An answer without a numeric time is no error here: it is not retried, and local time stays
    // in use.
    if (!serverTime.isDouble())
        return;
    const double localTime = double(m_clock());
    // Server time 10500 against local 10000 gives 500. The offset is stored before the flag, so a
    // reader that sees the flag set also sees the offset.
    m_offset.store(serverTime.toDouble() - localTime);
    m_corrected.store(true);
}
