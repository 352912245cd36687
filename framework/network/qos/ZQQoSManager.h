#pragma once

#include "ZQQosEvent.h"
#include "network/reachability/ZQReachabilityMonitor.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <functional>
#include <memory>

class DataBaseHelper;
class ZQRequestManager;
class ZQRoleSource;

struct ZQQoSManagerOptions {
    // Pause after a successful batch before the next one.
    int batchSpacingMs = 10000;
    // A failed batch, or a failed record when nothing else is pending, is tried
    // again after this pause, doubled after every further failure up to the
    // maximum, as well as on the next reachable report.
    int retryInitialMs = 10000;
    int retryMaxMs = 5 * 60 * 1000;
    // Records kept at most; the oldest beyond it are dropped.
    qint64 cacheLimit = 10000;
};

// Sends every record at once; a kept kind that fails is cached in the database
// and in memory and sent again in batches of one kind when the network is
// reachable, at start, after each successful batch and after a back-off from a
// failure. All cache state lives on the main thread; the database keeps the
// order of inserts and removals.
class ZQQoSManager : public QObject {
    Q_OBJECT
public:
    static constexpr int BatchSize = 10;

    // The program's manager, made on first use.
    static ZQQoSManager& sharedInstance();

    // Sends through the sender, sends again when the monitor reports the
    // network reachable, asks the QoS switch for students only, caches
    // failed records in the table of `qosDBHelper`, and takes over what the
    // last launch left in the user defaults.
    ZQQoSManager(ZQRequestManager& sender, ZQReachabilityMonitor& monitor, const ZQRoleSource& role,
                 QSettings& userDefaults, std::shared_ptr<DataBaseHelper> qosDBHelper,
                 ZQQoSManagerOptions options = {}, QObject* parent = nullptr,
                 ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQQoSManager() override;

    // Any thread; nothing happens for no record.
    void recordEvent(const ZQQosEventPtr& event);
    // The model form of a record made while the program quits: its row is
    // committed to the cache table before this returns, so the next start
    // sends it even when the process ends right after. Any thread.
    void cacheEvent(const QByteArray& modelFormText);
    void uploadCacheEvents();
    // The rows another QoS table of the same database holds (that of runs
    // that knew no user) become this manager's: they move into its table and
    // its memory cache and are sent with its own.
    void takeOverRowsOf(std::shared_ptr<DataBaseHelper> otherTable);
    void saveEventToCache(const ZQQosEventPtr& event);
    void removeEventFromCache(const ZQQosEventPtr& event);
    // The records the last launch left in the user defaults; the key is removed.
    QList<ZQQosEventPtr> eventInUserDefaults();
    void reqQoSSwitch();
    void onReachabilityStatusNotification(ZQReachabilityMonitor::Status status);

    bool qoSStatus() const { return m_qoSStatus; }
    // Observation for tests and diagnostics.
    bool isLoaded() const { return m_loaded; }
    bool isBatchInFlight() const { return !m_uploadEvents.isEmpty(); }
    qint64 cachedCount() const { return m_cachedCount; }
    QList<ZQQosEventPtr> cachedEvents(const QString& eventClass) const;
    bool isRetryScheduled() const { return m_retryTimer.isActive(); }
    int currentRetryDelayMs() const { return m_retryDelayMs; }
    std::shared_ptr<DataBaseHelper> qosDBHelper() const { return m_qosDBHelper; }

Q_SIGNALS:
    // The start-up read has been taken into the memory cache.
    void loaded();
    // A failed record's row has been written.
    void eventStored(const QString& eventId);
    void batchFinished(bool success, int count);

private:
    struct Entry {
        quint64 order;
        ZQQosEventPtr event;
    };
    // The longest list of a kind that is sent in batches; none when every list is empty.
    const QList<Entry>* longestKind(bool skipFailed) const;
    void onStartupRows(const QList<ZQQosEventPtr>& rows);
    void onPushAnswer(const ZQQosEventPtr& event, bool failed);
    void onBatchAnswer(const QList<ZQQosEventPtr>& batch, bool success);
    void storeFailed(const ZQQosEventPtr& event);
    // Starts the back-off of a failed batch when no batch, pause or retry is pending.
    void retryUnlessPending();
    void dropOldestBeyondLimit();

    ZQQoSManagerOptions m_options;
    bool m_qoSStatus = false;
    ZQRequestManager& m_sender;
    QSettings& m_userDefaults;
    const ZQRoleSource& m_role;
    std::shared_ptr<DataBaseHelper> m_qosDBHelper;
    // Kinds in the order they were first met, and each kind's kept records.
    QStringList m_kindOrder;
    QHash<QString, QList<Entry>> m_cacheEvents;
    qint64 m_cachedCount = 0;
    quint64 m_nextOrder = 0;
    QList<ZQQosEventPtr> m_uploadEvents;
    // Kinds whose last batch failed; the other kinds go first.
    QSet<QString> m_failedKinds;
    bool m_loaded = false;
    ZQTimer m_spacingTimer;
    ZQTimer m_retryTimer;
    int m_retryDelayMs = 0;
};

// The program's QoS manager, made by the first call of manager(): the first
// record handed over or the login, whichever comes first. Its cache table is
// that of the user known at that moment.
class ZQQoSManagerHolder {
public:
    using Factory = std::function<std::unique_ptr<ZQQoSManager>()>;
    explicit ZQQoSManagerHolder(Factory factory);
    ~ZQQoSManagerHolder();

    // Any thread; the manager itself is made on the main thread.
    ZQQoSManager& manager();
    bool isMade() const;

private:
    Factory m_factory;
    std::unique_ptr<ZQQoSManager> m_manager;
    mutable QMutex m_mutex;
};
