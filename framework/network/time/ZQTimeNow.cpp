#include "ZQTimeNow.h"

#include "session/ZQUserManager.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQMainThread.h"
#include "http/ZQRequestManager.h"
#include "http/ZQAPIConstants.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>

QString ZQTimeRequest::requestUrl() const {
    const QString role =
        ZQUserManager::sharedManager().isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student");
    const QString path = QStringLiteral("/%1/api/v1/common/utils/servertime").arg(role);
    return ZQAPIHost::endpoint(ZQSettings::ApiGateway, path.toLatin1().constData());
}

bool ZQTimeRequest::validResponse(const QJsonValue& response) const {
    return response.isObject();
}

double ZQTimeNow::systemMilliseconds() {
    return double(QDateTime::currentMSecsSinceEpoch());
}

ZQTimeNow& ZQTimeNow::shareInstance() {
    static ZQTimeNow* holder = new ZQTimeNow(&ZQRequestManager::sharedManager());
    return *holder;
}

qint64 ZQTimeNow::timestamp() {
    return shareInstance().correctedTimestamp();
}

ZQTimeNow::ZQTimeNow(ZQRequestManager* sender, Clock clock, QObject* parent)
    : QObject(parent)
    , m_sender(sender)
    , m_clock(clock ? std::move(clock) : Clock(&ZQTimeNow::systemMilliseconds)) {
    // The first reader may be a record made on an engine thread; the sender
    // and the answers belong to the main thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    QPointer<ZQTimeNow> self(this);
    ZQMainThread::run([self] {
        if (self)
            self->startRequest();
    });
}

qint64 ZQTimeNow::correctedTimestamp() const {
    double t = m_clock();
    if (m_corrected.load())
        t += m_offset.load();
    return static_cast<qint64>(t);
}

void ZQTimeNow::startRequest() {
    if (!m_sender)
        return;
    ++m_requestsSent;
    QPointer<ZQTimeNow> self(this);
    m_timeApi =
        m_sender->sendRequest(std::make_shared<ZQTimeRequest>(),
                              [self](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                  if (!self)
                                      return;
                                  if (!error) {
                                      self->onCallRequest(result);
                                      return;
                                  }
                                  if (self->m_errorCount > 0) {
                                      --self->m_errorCount;
                                      self->startRequest();
                                  }
                              });
}

void ZQTimeNow::onCallRequest(const QVariant& data) {
    m_timeApi.clear();
    const QJsonValue serverTime = data.value<QJsonValue>().toObject().value(QStringLiteral("serverTime"));
    if (!serverTime.isDouble())
        return;
    const double localTime = m_clock();
    m_offset.store(serverTime.toDouble() - localTime);
    m_corrected.store(true);
}
