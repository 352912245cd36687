#pragma once

#include "http/ZQRequest.h"
#include "http/ZQRequestError.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class ZQRequestManager;

// What the owner of polling tasks offers them. A task whose owner is gone is
// invalid and leaves the polling manager at the next tick.
class ZQPollingTaskDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void taskofDidFinished(const QString& key, const QVariant& result,
                                   const std::optional<ZQRequestError>& error) = 0;
    // The parameters of the next request.
    virtual QJsonValue userInfo() const = 0;
};

// A repeating task kept by the polling manager under a key. Born paused.
class ZQPollingTask : public QObject {
    Q_OBJECT
public:
    ZQPollingTask(ZQPollingTaskDelegate* delegate, QString identifier, QObject* parent = nullptr);

    virtual void sychronizeBy(qint64 time);
    void pause();
    void resume();
    // Pauses and forgets the owner, which makes the task invalid.
    void cancel();
    bool isTaskValide() const { return !m_delegate.isNull(); }
    QString taskIdentifier() const { return m_identifer; }

    ZQPollingTaskDelegate* delegate() const { return m_delegate; }
    bool working() const { return m_working; }
    bool running() const { return m_running; }

    virtual void startRunning();
    void stopRunning();
    QJsonValue userInfo() const;
    virtual void taskDidFinished(const QVariant& result, const std::optional<ZQRequestError>& error);

protected:
    QPointer<ZQPollingTaskDelegate> m_delegate;
    QString m_identifer;
    bool m_working = false;
    bool m_running = false;
};

// Sends one request on every tick while resumed, never with two exchanges open.
class ZQRequestPollingTask : public ZQPollingTask {
    Q_OBJECT
public:
    ZQRequestPollingTask(ZQPollingTaskDelegate* delegate, QString identifier, ZQRequestManager& sender,
                         QObject* parent = nullptr);

    void sychronizeBy(qint64 time) override;
    void startRunning() override;
    // The request of the next tick; none in the base.
    virtual ZQRequestPtr request() { return {}; }

private:
    ZQRequestManager& m_sender;
};

// The polling keys; each text is its own name.
inline constexpr const char* ZQ_POLLING_ROOM_INSIDE_TENCENT = "ZQ_POLLING_ROOM_INSIDE_TENCENT";
inline constexpr const char* ZQ_POLLING_ROOM_INSIDE_ALI = "ZQ_POLLING_ROOM_INSIDE_ALI";
inline constexpr const char* ZQ_POLLING_ROOM_OUTSIDE_TENCENT = "ZQ_POLLING_ROOM_OUTSIDE_TENCENT";
inline constexpr const char* ZQ_POLLING_ROOM_OUTSIDE_ALI = "ZQ_POLLING_ROOM_OUTSIDE_ALI";

class ZQPollingTaskFactory {
public:
    // The task of a known key for the owner, sending through the sender; none
    // for any other key.
    static ZQPollingTask* taskWith(const QString& key, ZQPollingTaskDelegate* target,
                                   ZQRequestManager& sender);
};
