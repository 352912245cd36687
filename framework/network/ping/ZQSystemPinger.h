#pragma once

#include "ZQPinger.h"
#include "platform/threading/ZQTimerSource.h"

#include <QStringList>

// The system's ping tool (iputils on Linux, which needs no privileges for ICMP
// echo), run without a shell, one process per request.
class ZQSystemPinger : public ZQPinger {
public:
    // An empty program picks the first ping tool found in the usual places;
    // the timers end a run that outlasts its deadline.
    explicit ZQSystemPinger(QString program = QString(), ZQTimerSource& timers = ZQTimerSource::system());

    void ping(const ZQPingRequest& request, QObject* context, Completion completion) override;
    // The same run, on the calling thread, which it blocks until the tool has
    // ended or been killed; it needs no event loop. Not for the main thread.
    ZQPingOutput pingAndWait(const ZQPingRequest& request) const;

    QString program() const { return m_program; }

    // The tool's arguments for a request whose host is valid.
    static QStringList arguments(const ZQPingRequest& request);
    // How long a run may take before it is killed: the tool's own waiting plus
    // time for a slow name resolution, which its time-out does not cover.
    static int deadlineMs(const ZQPingRequest& request);

private:
    QString m_program;
    ZQTimerSource& m_timers;
};
