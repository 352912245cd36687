#pragma once

#include "http/ZQRequest.h"
#include "platform/threading/ZQClock.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

class ZQRequestManager;
class ZQRequestTask;
class ZQRoleSource;

// The platform's current time: a GET on the API gateway whose path depends on
// the role of the user at the moment the request is made.
class ZQTimeRequest : public ZQRequest {
public:
    explicit ZQTimeRequest(bool isTeacher)
        : m_isTeacher(isTeacher) {}
    QString requestUrl() const override;
    // Any JSON object counts, whatever its "code".
    bool validResponse(const QJsonValue& response) const override;

private:
    bool m_isTeacher;
};

// Local time shifted by the platform clock's offset, taken from one answer.
// Until an answer arrives (and for ever when none does) the local time is given.
class ZQTimeNow : public QObject {
    Q_OBJECT
public:
    using Clock = ZQClock;

    static constexpr qint64 InitialErrorCount = 5;

    // The program's holder.
    static ZQTimeNow& shareInstance();

    // When the first request goes: at once, or at start().
    enum class Start { AtOnce, OnStart };

    // A holder asking through the sender with the user's role at each ask,
    // reading the given clock (the system clock when empty).
    ZQTimeNow(ZQRequestManager& sender, const ZQRoleSource& role, Clock clock = {},
              Start start = Start::AtOnce, QObject* parent = nullptr);

    // Sends the first request, unless it has gone.
    void start();

    qint64 correctedTimestamp() const;
    bool isCorrected() const { return m_corrected.load(); }
    qint64 errorCount() const { return m_errorCount; }
    int requestsSent() const { return m_requestsSent; }

private:
    void startRequest();
    void onCallRequest(const QVariant& data);

    ZQRequestManager& m_sender;
    const ZQRoleSource& m_role;
    Clock m_clock;
    QPointer<ZQRequestTask> m_timeApi;
    qint64 m_errorCount = InitialErrorCount;
    int m_requestsSent = 0;
    // The offset is written once on the main thread and read from any thread.
    std::atomic<double> m_offset{0};
    std::atomic<bool> m_corrected{false};
};
