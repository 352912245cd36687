#include "ZQQoSManager.h"

#include "ZQQosRequests.h"
#include "session/ZQUserManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/database/DatabaseManager.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/threading/ZQMainThread.h"
#include "http/ZQRequestManager.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSettings>
#include <algorithm>

Q_LOGGING_CATEGORY(lcQos, "tandeo.qos")

ZQQoSManager& ZQQoSManager::sharedInstance() {
    static ZQQoSManager* manager = new ZQQoSManager;
    return *manager;
}

ZQQoSManager::ZQQoSManager(ZQQoSManagerOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    m_sender = m_options.sender ? m_options.sender : &ZQRequestManager::sharedManager();
    m_monitor = m_options.monitor ? m_options.monitor : &ZQReachabilityMonitor::sharedMonitor();
    m_qosDBHelper = m_options.qosDBHelper;
    if (!m_qosDBHelper)
        m_qosDBHelper = DatabaseManager::sharedInstance().getDBHelperForQos(
            ZQUserManager::sharedManager().userId(), ZQDatabaseRecordType::of<ZQSQosEvent>());
    if (m_options.cacheLimit > 0)
        m_qosDBHelper->setRowLimit(m_options.cacheLimit);

    m_spacingTimer.setSingleShot(true);
    connect(&m_spacingTimer, &QTimer::timeout, this, &ZQQoSManager::uploadCacheEvents);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ZQQoSManager::uploadCacheEvents);

    QPointer<ZQQoSManager> self(this);
    m_qosDBHelper->asyncReadData([self](const ZQDatabaseRecordList& rows, const ZQDatabaseError&) {
        if (!self)
            return;
        QList<ZQQosEventPtr> events;
        for (const ZQDatabaseRecordPtr& row : rows)
            if (auto event = std::dynamic_pointer_cast<const ZQQosBaseEvent>(row))
                events.append(event);
        self->onStartupRows(events);
    });

    reqQoSSwitch();
    if (m_monitor) {
        connect(m_monitor, &ZQReachabilityMonitor::statusChanged, this,
                &ZQQoSManager::onReachabilityStatusNotification);
        m_monitor->startMonitoring();
    }
}

ZQQoSManager::~ZQQoSManager() = default;

void ZQQoSManager::onStartupRows(const QList<ZQQosEventPtr>& rows) {
    for (const ZQQosEventPtr& event : rows)
        saveEventToCache(event);
    for (const ZQQosEventPtr& event : eventInUserDefaults()) {
        // Kept in the table as well, so that it survives another early exit.
        m_qosDBHelper->asyncAddData(event);
        saveEventToCache(event);
    }
    dropOldestBeyondLimit();
    m_loaded = true;
    Q_EMIT loaded();
    uploadCacheEvents();
}

void ZQQoSManager::recordEvent(const ZQQosEventPtr& event) {
    if (!event)
        return;
    QPointer<ZQQoSManager> self(this);
    ZQMainThread::run([self, event] {
        if (!self || !self->m_sender)
            return;
        auto request = ZQQosPushRequest::initWithEvent(event);
        if (!request || request->requestUrl().isEmpty())
            return;
        self->m_sender->sendRequest(
            request, [self, event](const QVariant&, const std::optional<ZQRequestError>& error) {
                if (self)
                    self->onPushAnswer(event, error.has_value());
            });
    });
}

void ZQQoSManager::onPushAnswer(const ZQQosEventPtr& event, bool failed) {
    if (failed && event->needCache())
        storeFailed(event);
}

void ZQQoSManager::storeFailed(const ZQQosEventPtr& event) {
    // Queued before the record can join a batch, so its removal always follows it.
    QPointer<ZQQoSManager> self(this);
    const QString id = event->eventId;
    m_qosDBHelper->asyncAddData(event, [self, id](bool success, const ZQDatabaseError& error) {
        if (!success)
            qCWarning(lcQos) << "a failed record could not be kept:" << error.message;
        else if (self)
            Q_EMIT self->eventStored(id);
    });
    saveEventToCache(event);
    dropOldestBeyondLimit();
}

void ZQQoSManager::cacheEvent(const QByteArray& modelFormText) {
    if (modelFormText.isEmpty())
        return;
    const ZQQosEventPtr event = ZQQosBaseEvent::fromModelFormText(modelFormText);
    if (!event) {
        qCWarning(lcQos) << "a record to keep for the next start is not a record";
        return;
    }
    QPointer<ZQQoSManager> self(this);
    ZQMainThread::run([self, event] {
        if (self)
            self->storeFailed(event);
    });
}

void ZQQoSManager::saveEventToCache(const ZQQosEventPtr& event) {
    if (!event)
        return;
    if (!m_cacheEvents.contains(event->eventClass))
        m_kindOrder.append(event->eventClass);
    m_cacheEvents[event->eventClass].append({m_nextOrder++, event});
    ++m_cachedCount;
}

void ZQQoSManager::removeEventFromCache(const ZQQosEventPtr& event) {
    if (!event)
        return;
    auto it = m_cacheEvents.find(event->eventClass);
    if (it == m_cacheEvents.end())
        return;
    m_cachedCount -= it->removeIf([&](const Entry& entry) { return entry.event->isEqual(*event); });
}

QList<ZQQosEventPtr> ZQQoSManager::cachedEvents(const QString& eventClass) const {
    QList<ZQQosEventPtr> events;
    for (const Entry& entry : m_cacheEvents.value(eventClass))
        events.append(entry.event);
    return events;
}

void ZQQoSManager::dropOldestBeyondLimit() {
    const qint64 limit = m_options.cacheLimit;
    if (limit <= 0 || m_cachedCount <= limit)
        return;
    qint64 dropped = 0;
    while (m_cachedCount > limit) {
        QList<Entry>* oldest = nullptr;
        for (const QString& kind : std::as_const(m_kindOrder)) {
            QList<Entry>& list = m_cacheEvents[kind];
            if (!list.isEmpty() && (!oldest || list.first().order < oldest->first().order))
                oldest = &list;
        }
        if (!oldest)
            break;
        oldest->removeFirst();
        --m_cachedCount;
        ++dropped;
    }
    // The table drops its own oldest rows by the same limit.
    qCWarning(lcQos) << "QoS cache is capped at" << limit << "records: dropped the" << dropped << "oldest";
}

void ZQQoSManager::uploadCacheEvents() {
    if (!m_uploadEvents.isEmpty() || !m_sender)
        return;
    const QList<Entry>* longest = nullptr;
    for (const QString& kind : std::as_const(m_kindOrder)) {
        const QList<Entry>& list = m_cacheEvents[kind];
        // Kinds without a batch path are never sent in batches.
        if (list.isEmpty() || list.first().event->batchPushUrl().isEmpty())
            continue;
        if (!longest || list.size() > longest->size())
            longest = &list;
    }
    if (!longest)
        return;
    QList<ZQQosEventPtr> batch;
    for (qsizetype i = 0; i < std::min<qsizetype>(longest->size(), BatchSize); ++i)
        batch.append(longest->at(i).event);
    auto request = ZQQoSBatchPushRequest::initWithEvents(batch);
    if (!request)
        return;
    m_uploadEvents = batch;
    m_retryTimer.stop();
    QPointer<ZQQoSManager> self(this);
    m_sender->sendRequest(request,
                          [self, batch](const QVariant&, const std::optional<ZQRequestError>& error) {
                              if (self)
                                  self->onBatchAnswer(batch, !error.has_value());
                          });
}

void ZQQoSManager::onBatchAnswer(const QList<ZQQosEventPtr>& batch, bool success) {
    m_uploadEvents.clear();
    if (success) {
        ZQDatabaseRecordList rows;
        for (const ZQQosEventPtr& event : batch)
            rows.append(event);
        m_qosDBHelper->asyncRemoveDataArr(rows);
        for (const ZQQosEventPtr& event : batch)
            removeEventFromCache(event);
        m_retryDelayMs = 0;
        m_spacingTimer.start(m_options.batchSpacingMs);
    } else {
        m_retryDelayMs = m_retryDelayMs <= 0 ? m_options.retryInitialMs
                                             : std::min(m_retryDelayMs * 2, m_options.retryMaxMs);
        qCInfo(lcQos) << "QoS batch failed; trying again in" << m_retryDelayMs << "ms";
        m_retryTimer.start(m_retryDelayMs);
    }
    Q_EMIT batchFinished(success, int(batch.size()));
}

void ZQQoSManager::onReachabilityStatusNotification(int status) {
    if (status > 0)
        uploadCacheEvents();
}

QList<ZQQosEventPtr> ZQQoSManager::eventInUserDefaults() {
    QSettings settings;
    const QStringList texts = settings.value(QLatin1String(LaunchListKey)).toStringList();
    QList<ZQQosEventPtr> events;
    for (const QString& text : texts)
        if (ZQQosEventPtr event = ZQQosBaseEvent::fromModelFormText(text.toUtf8()))
            events.append(event);
    if (settings.contains(QLatin1String(LaunchListKey))) {
        settings.remove(QLatin1String(LaunchListKey));
        settings.sync();
    }
    return events;
}

void ZQQoSManager::reqQoSSwitch() {
    if (ZQUserManager::sharedManager().isTeacher() || !m_sender)
        return;
    QPointer<ZQQoSManager> self(this);
    m_sender->sendRequest(std::make_shared<ZQQosSwitchRequest>(),
                          [self](const QVariant& result, const std::optional<ZQRequestError>& error) {
                              if (!self || error)
                                  return;
                              const QJsonValue status =
                                  result.value<QJsonValue>().toObject().value(QStringLiteral("status"));
                              self->m_qoSStatus =
                                  status.toBool(false) || (status.isDouble() && status.toDouble() != 0);
                          });
}

void ZQQoSManager::setCommonParams(const QString& classroomId, const QString& channelId,
                                   const QString& sdkVersion) {
    m_classroomId = classroomId;
    m_channelId = channelId;
    m_sdkVersion = sdkVersion;
}
