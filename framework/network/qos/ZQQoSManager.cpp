/*
 * Sends quality records to a collector one by one and keeps those that fail, in memory and in a
 * database table, for later delivery in batches. Memory decides what is sent next, while the table
 * carries the records over to the next start. Batches go out one at a time, each of a single kind,
 * and their answers drive the timers: a short spacing after a success, a growing delay after a
 * failure. Start-up, taken-over rows and a returning connection trigger uploads too. The cache is
 * worked on in the main thread, which recordEvent and cacheEvent switch to.
 */
#include "ZQQoSManager.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include "ZQQosRequests.h"
#include "http/ZQRequestManager.h"
#include "network/database/DataBaseHelper.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/threading/ZQMainThread.h"
#include "session/ZQRoleSource.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSettings>
#include <algorithm>

Q_LOGGING_CATEGORY(lcQos, "tandeo.qos")

ZQQoSManager& ZQQoSManager::sharedInstance() {
    return ZQSharedObject<ZQQoSManagerHolder>::get().manager();
}

ZQQoSManager::ZQQoSManager(ZQRequestManager& sender, ZQReachabilityMonitor& monitor, const ZQRoleSource& role,
                           QSettings& userDefaults, std::shared_ptr<DataBaseHelper> qosDBHelper,
                           ZQQoSManagerOptions options, QObject* parent, ZQTimerSource& timers)
    : QObject(parent)
    , m_options(std::move(options))
    , m_sender(sender)
    , m_userDefaults(userDefaults)
    , m_role(role)
    , m_qosDBHelper(std::move(qosDBHelper))
    , m_spacingTimer(timers, this)
    , m_retryTimer(timers, this) {
    // Set before the first read, and only when there is a cap: a limit of 0 or less leaves the
    // table unbounded.
    if (m_options.cacheLimit > 0)
        m_qosDBHelper->setRowLimit(m_options.cacheLimit);

    // The database answers later, possibly after this object is gone, so the callback checks a
    // guarded pointer instead of using this.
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
    // Connected before monitoring starts, so that the first report is not missed.
    connect(&monitor, &ZQReachabilityMonitor::statusChanged, this,
            &ZQQoSManager::onReachabilityStatusNotification);
    monitor.startMonitoring();
}

ZQQoSManager::~ZQQoSManager() = default;

// Table rows go in first and the records from the settings after them, so the latter get higher
// order numbers and are dropped later when the cap is exceeded.
void ZQQoSManager::onStartupRows(const QList<ZQQosEventPtr>& rows) {
    for (const ZQQosEventPtr& event : rows)
        saveEventToCache(event);
    for (const ZQQosEventPtr& event : eventInUserDefaults()) {
        // Kept in the table as well, so that it survives another early exit.
        m_qosDBHelper->asyncAddData(event);
        saveEventToCache(event);
    }
    dropOldestBeyondLimit();
    // Set before the signal, so a slot that checks the flag already sees the loaded state.
    m_loaded = true;
    Q_EMIT loaded();
    uploadCacheEvents();
}

void ZQQoSManager::takeOverRowsOf(std::shared_ptr<DataBaseHelper> otherTable) {
    // Equal names mean the same table, and there would be nothing to move.
    if (!otherTable || otherTable->dataStrategy().tableName() == m_qosDBHelper->dataStrategy().tableName())
        return;
    QPointer<ZQQoSManager> self(this);
    otherTable->asyncMoveAllDataTo(
        m_qosDBHelper, [self](const ZQDatabaseRecordList& rows, const ZQDatabaseError& error) {
            if (!error.isSuccess())
                qCWarning(lcQos) << "the records of another QoS table stay there:" << error.message;
            if (!self || rows.isEmpty())
                return;
            // Rows that were moved are adopted even if an error came with them. They get fresh
            // order numbers and so rank as newer than what is already cached.
            for (const ZQDatabaseRecordPtr& row : rows) {
                if (auto event = std::dynamic_pointer_cast<const ZQQosBaseEvent>(row))
                    self->saveEventToCache(event);
            }
            self->dropOldestBeyondLimit();
            self->uploadCacheEvents();
        });
}

void ZQQoSManager::recordEvent(const ZQQosEventPtr& event) {
    if (!event)
        return;
    ZQMainThread::run(this, [this, event] {
        auto request = ZQQosPushRequest::initWithEvent(event);
        // A record without an address to go to is dropped here; it is neither sent nor kept.
        if (!request || request->requestUrl().isEmpty())
            return;
        m_sender.sendRequest(request, this,
                             [this, event](const QVariant&, const std::optional<ZQRequestError>& error) {
                                 onPushAnswer(event, error.has_value());
                             });
    });
}

// Only records that ask for it through needCache() survive a failed push; the others are lost with
// it.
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
    // A collector that is down for minutes gets its records in the same run,
    // not only at the next reachability report or start.
    retryUnlessPending();
}

void ZQQoSManager::retryUnlessPending() {
    // Each of these three already leads to another upload. Leaving a running retry timer alone
    // also matters because a steady stream of failing records would otherwise push the retry back
    // again and again.
    if (!m_uploadEvents.isEmpty() || m_spacingTimer.isActive() || m_retryTimer.isActive())
        return;
    // A delay grown by earlier batch failures is kept; only one reset by a success starts from the
    // initial value.
    if (m_retryDelayMs <= 0)
        m_retryDelayMs = m_options.retryInitialMs;
    m_retryTimer.start(m_retryDelayMs, false, [this] { uploadCacheEvents(); });
}

void ZQQoSManager::cacheEvent(const QByteArray& modelFormText) {
    if (modelFormText.isEmpty())
        return;
    const ZQQosEventPtr event = ZQQosBaseEvent::fromModelFormText(modelFormText);
    if (!event) {
        qCWarning(lcQos) << "a record to keep for the next start is not a record";
        return;
    }
    // Called while the program quits: the process may end as soon as this
    // returns, and the event loop may never run again, so the row is written
    // here and now.
    const ZQDatabaseError result = m_qosDBHelper->syncAddData(event);
    if (!result.isSuccess()) {
        qCWarning(lcQos) << "a record for the next start could not be kept:" << result.message;
        return;
    }
    // The row is already on disk, so losing this step at exit costs nothing. It only mirrors the
    // record in memory and starts no upload.
    ZQMainThread::run(this, [this, event] {
        saveEventToCache(event);
        dropOldestBeyondLimit();
    });
}

void ZQQoSManager::saveEventToCache(const ZQQosEventPtr& event) {
    if (!event)
        return;
    // A kind is listed once, at its first record, and stays listed when its queue runs empty. Ties
    // in longestKind are settled by this order.
    if (!m_cacheEvents.contains(event->eventClass))
        m_kindOrder.append(event->eventClass);
    // The order number runs across all kinds, which makes the ages of records in different queues
    // comparable.
    m_cacheEvents[event->eventClass].append({m_nextOrder++, event});
    ++m_cachedCount;
}

void ZQQoSManager::removeEventFromCache(const ZQQosEventPtr& event) {
    if (!event)
        return;
    auto it = m_cacheEvents.find(event->eventClass);
    if (it == m_cacheEvents.end())
        return;
    // All equal entries go at once, so the count falls by the number really removed, which may be
    // zero if the cap has already dropped the record.
    m_cachedCount -= it->removeIf([&](const Entry& entry) { return entry.event->isEqual(*event); });
}

// Returns a copy, oldest first; an unknown kind gives an empty list.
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
        // Entries are appended with rising numbers, so the oldest record is at the head of some
        // queue and comparing the heads is enough. With a limit of 3 and the queues 0, 3 and 1, 2,
        // record 0 goes.
        QList<Entry>* oldest = nullptr;
        for (const QString& kind : std::as_const(m_kindOrder)) {
            QList<Entry>& list = m_cacheEvents[kind];
            if (!list.isEmpty() && (!oldest || list.first().order < oldest->first().order))
                oldest = &list;
        }
        // Ends the loop if the count and the queues ever disagree, which would otherwise never
        // stop.
        if (!oldest)
            break;
        oldest->removeFirst();
        --m_cachedCount;
        ++dropped;
    }
    // The table drops its own oldest rows by the same limit.
    qCWarning(lcQos) << "QoS cache is capped at" << limit << "records: dropped the" << dropped << "oldest";
}

// The returned pointer leads into m_cacheEvents and holds only until the cache changes, so the
// caller copies what it needs first. Null means that nothing can be sent.
const QList<ZQQoSManager::Entry>* ZQQoSManager::longestKind(bool skipFailed) const {
    const QList<Entry>* longest = nullptr;
    for (const QString& kind : std::as_const(m_kindOrder)) {
        const auto it = m_cacheEvents.constFind(kind);
        // Kinds without a batch path are never sent in batches.
        if (it == m_cacheEvents.cend() || it->isEmpty() || it->first().event->batchPushUrl().isEmpty())
            continue;
        if (skipFailed && m_failedKinds.contains(kind))
            continue;
        // Strictly longer, so of two equal queues the kind seen first wins.
        if (!longest || it->size() > longest->size())
            longest = &*it;
    }
    return longest;
}

void ZQQoSManager::uploadCacheEvents() {
    // A non-empty m_uploadEvents marks a batch under way. This makes the method harmless to call
    // from timers and notifications at any time.
    if (!m_uploadEvents.isEmpty())
        return;
    // A kind whose batch failed waits until the other kinds have had their
    // turn: a batch the collector refuses for its content must not hold back
    // the records of every other kind.
    const QList<Entry>* longest = longestKind(true);
    if (!longest) {
        // Only failed kinds are left, so all get a new chance. If A with 40 records has failed and
        // B has 5, B goes first, and A is tried again once B is empty or has failed too.
        m_failedKinds.clear();
        longest = longestKind(false);
    }
    if (!longest)
        return;
    QList<ZQQosEventPtr> batch;
    // Takes the oldest records of the kind. They stay in the cache and the table until the
    // collector has accepted them, so a failure or an exit loses nothing.
    for (qsizetype i = 0; i < std::min<qsizetype>(longest->size(), BatchSize); ++i)
        batch.append(longest->at(i).event);
    auto request = ZQQoSBatchPushRequest::initWithEvents(batch);
    if (!request)
        return;
    // Marked before sending, so that an answer arriving at once clears the mark instead of being
    // overtaken by it.
    m_uploadEvents = batch;
    // This upload replaces the waiting retry, and its answer starts a timer either way.
    m_retryTimer.stop();
    m_sender.sendRequest(request, this,
                         [this, batch](const QVariant&, const std::optional<ZQRequestError>& error) {
                             onBatchAnswer(batch, !error.has_value());
                         });
}

void ZQQoSManager::onBatchAnswer(const QList<ZQQosEventPtr>& batch, bool success) {
    // Cleared first, or the next uploadCacheEvents would take this batch for one still under way.
    m_uploadEvents.clear();
    // A batch holds one kind and is never empty, so its first record names the kind.
    const QString kind = batch.first()->eventClass;
    if (success)
        m_failedKinds.remove(kind);
    else
        m_failedKinds.insert(kind);
    if (success) {
        ZQDatabaseRecordList rows;
        for (const ZQQosEventPtr& event : batch)
            rows.append(event);
        m_qosDBHelper->asyncRemoveDataArr(rows);
        for (const ZQQosEventPtr& event : batch)
            removeEventFromCache(event);
        m_retryDelayMs = 0;
        m_spacingTimer.start(m_options.batchSpacingMs, false, [this] { uploadCacheEvents(); });
    } else {
        // Doubles up to the cap: with an initial 1000 and a maximum of 5000, failures in a row
        // wait 1000, 2000, 4000 and then 5000 ms. The delay is shared by all kinds, and a success
        // of any of them resets it.
        m_retryDelayMs = m_retryDelayMs <= 0 ? m_options.retryInitialMs
                                             : std::min(m_retryDelayMs * 2, m_options.retryMaxMs);
        qCInfo(lcQos) << "QoS batch failed; trying again in" << m_retryDelayMs << "ms";
        m_retryTimer.start(m_retryDelayMs, false, [this] { uploadCacheEvents(); });
    }
    // Emitted last, when the cache, the failed kinds and the timers already reflect the answer.
    Q_EMIT batchFinished(success, int(batch.size()));
}

void ZQQoSManager::onReachabilityStatusNotification(ZQReachabilityMonitor::Status status) {
    // Relies on the order of the enum: values above NotReachable count as a connection. The upload
    // then starts without waiting for the retry delay.
    if (status > ZQReachabilityMonitor::NotReachable)
        uploadCacheEvents();
}

QList<ZQQosEventPtr> ZQQoSManager::eventInUserDefaults() {
    QSettings& settings = m_userDefaults;
    const QStringList texts = settings.value(QLatin1String(ZQUserDefaultsKeys::QosLaunchList)).toStringList();
    QList<ZQQosEventPtr> events;
    for (const QString& text : texts)
        if (ZQQosEventPtr event = ZQQosBaseEvent::fromModelFormText(text.toUtf8()))
            events.append(event);
    // The list is handed over once: it is erased and the change written out at once, so the next
    // start does not read it again. Texts that are not records go with it.
    if (settings.contains(QLatin1String(ZQUserDefaultsKeys::QosLaunchList))) {
        settings.remove(QLatin1String(ZQUserDefaultsKeys::QosLaunchList));
        settings.sync();
    }
    return events;
}

void ZQQoSManager::reqQoSSwitch() {
    // A teacher does not ask, so m_qoSStatus keeps its initial value, as it does when the request
    // fails.
    if (m_role.isTeacher())
        return;
    m_sender.sendRequest(std::make_shared<ZQQosSwitchRequest>(), this,
                         [this](const QVariant& result, const std::optional<ZQRequestError>& error) {
                             if (error)
                                 return;
                             const QJsonValue status =
                                 result.value<QJsonValue>().toObject().value(QStringLiteral("status"));
                             // Accepts a boolean or a number: true and 1 switch it on, while 0, a
                             // text such as "1" or a missing field switch it off.
                             m_qoSStatus =
                                 status.toBool(false) || (status.isDouble() && status.toDouble() != 0);
                         });
}

ZQQoSManagerHolder::ZQQoSManagerHolder(Factory factory)
    : m_factory(std::move(factory)) {}

ZQQoSManagerHolder::~ZQQoSManagerHolder() = default;

ZQQoSManager& ZQQoSManagerHolder::manager() {
    {
        // The lock covers only this check. Held across the call below, it would block isMade(),
        // which takes the same mutex, and with it the main thread.
        QMutexLocker locker(&m_mutex);
        if (m_manager)
            return *m_manager;
    }
    // Made on the main thread only, so two first uses cannot both make one.
    ZQMainThread::call([this] {
        // Checked again because another thread's request may have made the manager while this one
        // waited for its turn.
        if (isMade())
            return;
        // The factory runs unlocked, so threads that ask isMade() meanwhile are not held up by the
        // construction.
        std::unique_ptr<ZQQoSManager> made = m_factory();
        QMutexLocker locker(&m_mutex);
        m_manager = std::move(made);
    });
    QMutexLocker locker(&m_mutex);
    return *m_manager;
}

bool ZQQoSManagerHolder::isMade() const {
    QMutexLocker locker(&m_mutex);
    return m_manager != nullptr;
}
