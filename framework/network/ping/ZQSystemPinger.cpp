/*
 * Runs the system ping tool as a child process and hands back its raw output, either through a
 * completion or by blocking. Both ways check the host first, then share the same environment,
 * arguments and deadline. The asynchronous way puts each process in its own run object, which ends
 * through one function whether the tool finished, failed to start or was killed. That function
 * posts the result, so the completion runs from the event loop.
 */
#include "ZQSystemPinger.h"

#include "ZQPingHost.h"
#include "platform/threading/ZQThreadCheck.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <cmath>

Q_LOGGING_CATEGORY(lcPing, "tandeo.ping")

namespace {

// Added to the deadline for name resolution, which happens before the first probe and is outside
// the tool's -W waiting time.
constexpr int ResolutionAllowanceMs = 5000;

QString findProgram() {
    for (const char* path : {"/usr/bin/ping", "/bin/ping", "/sbin/ping", "/usr/sbin/ping"}) {
        const QFileInfo info(QString::fromLatin1(path));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    // With no tool found a path is still returned, so the failure shows up as FailedToStart when a
    // run is tried.
    return QStringLiteral("/usr/bin/ping");
}

// Rounds up so that the tool does not wait less than asked: 1500 ms becomes 2 s, and 0 or a
// negative value becomes 1 s.
int waitSeconds(int timeoutMs) {
    return std::max(1, static_cast<int>(std::ceil(timeoutMs / 1000.0)));
}

bool refuses(const ZQPingRequest& request) {
    if (ZQPingHost::isValid(request.host, request.interfaceScope))
        return false;
    qCWarning(lcPing) << "refusing to ping" << request.host << "(not a host name or IP address)";
    return true;
}

void prepare(QProcess& process) {
    // The channels stay apart because the report takes replies from one and the error from the
    // other. The null device as input keeps the tool off the program's own standard input.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The parsers read the tool's English output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, so it is enough to set this one.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
}

ZQPingOutput outputOf(QProcess& process, ZQPingOutput::Status status, int exitCode) {
    ZQPingOutput output;
    output.status = status;
    output.exitCode = exitCode;
    output.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    output.standardError = QString::fromUtf8(process.readAllStandardError());
    return output;
}

// One run of the tool. It lives as a child of the caller's context, so the run
// ends with the context; the process is killed quietly rather than left to
// QProcess's destructor, which complains about a running process.
class ZQPingRun : public QObject {
public:
    ZQPingRun(QObject* context, ZQPinger::Completion completion, ZQTimerSource& timers)
        : QObject(context)
        , m_deadline(timers, this)
        , m_completion(std::move(completion)) {
        prepare(m_process);
        QObject::connect(&m_process, &QProcess::finished, this,
                         [this](int exitCode, QProcess::ExitStatus status) {
                             // A kill by the deadline also arrives here as a finished process, and
                             // m_killed tells it from a tool that ended by itself. An exit code
                             // means nothing after a crash or kill, hence -1.
                             finish(m_killed ? ZQPingOutput::Status::Killed : ZQPingOutput::Status::Finished,
                                    status == QProcess::NormalExit ? exitCode : -1);
                         });
        QObject::connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Other errors are left alone: a crash or kill is also followed by finished(), which
            // reports the run with its output.
            if (error == QProcess::FailedToStart)
                finish(ZQPingOutput::Status::FailedToStart, -1);
        });
    }

    ~ZQPingRun() override {
        if (m_process.state() != QProcess::NotRunning) {
            // Disconnected before the kill, since waitForFinished() would otherwise deliver
            // finished() to a run that is being destroyed. This is also how a destroyed context
            // drops its completion.
            m_process.disconnect(this);
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    void start(const QString& program, const QStringList& arguments, int deadlineMs) {
        // The deadline is armed before the process starts, because a failed start may be reported
        // from within start(), and finish() must then find a timer to stop. The kill itself
        // reports nothing; the result follows with finished().
        m_deadline.start(deadlineMs, false, [this] {
            m_killed = true;
            m_process.kill();
        });
        m_process.start(program, arguments, QIODevice::ReadOnly);
    }

private:
    void finish(ZQPingOutput::Status status, int exitCode) {
        // The completion is moved out below, so an empty one means the result is already on its
        // way and a second signal is ignored.
        if (!m_completion)
            return;
        m_deadline.stop();
        // Read now, while the process still holds its buffers; the posted call carries its own
        // copy.
        const ZQPingOutput output = outputOf(m_process, status, exitCode);
        // Called back from the event loop, not from inside QProcess's own signal,
        // since the completion may well destroy the context and with it this run.
        ZQWorkerThread::postTo(this, [this, output, completion = std::exchange(m_completion, nullptr)] {
            // Scheduled before the completion runs, because afterwards this run may already be
            // gone along with its context.
            deleteLater();
            completion(output);
        });
    }

    QProcess m_process{this};
    ZQTimer m_deadline;
    ZQPinger::Completion m_completion;
    bool m_killed = false;
};

} // namespace

ZQSystemPinger::ZQSystemPinger(QString program, ZQTimerSource& timers)
    : m_program(program.isEmpty() ? findProgram() : std::move(program))
    , m_timers(timers) {}

QStringList ZQSystemPinger::arguments(const ZQPingRequest& request) {
    // iputils takes the waiting time in whole seconds (BSD ping takes milliseconds).
    QStringList args{QStringLiteral("-c"), QString::number(std::max(1, request.count)), QStringLiteral("-W"),
                     QString::number(waitSeconds(request.timeoutMs))};
    // Left out at 0, so the tool keeps its own spacing of one second, which deadlineMs() counts
    // on.
    if (request.interval > 0)
        args << QStringLiteral("-i") << QString::number(request.interval);
    // The host is validated before it gets here; "--" keeps it an operand regardless.
    args << QStringLiteral("--") << request.host;
    return args;
}

int ZQSystemPinger::deadlineMs(const ZQPingRequest& request) {
    const int count = std::max(1, request.count);
    // The first probe leaves at once, so count probes have count - 1 gaps. Three probes with a
    // 2000 ms time-out and no interval give 2000 + 2000 + 5000 = 9000 ms.
    const double spacingMs = (count - 1) * (request.interval > 0 ? request.interval : 1.0) * 1000.0;
    return waitSeconds(request.timeoutMs) * 1000 + static_cast<int>(spacingMs) + ResolutionAllowanceMs;
}

void ZQSystemPinger::ping(const ZQPingRequest& request, QObject* context, Completion completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(context));
    if (refuses(request)) {
        // Never from within this call, as the contract of ZQPinger promises.
        ZQWorkerThread::postTo(context, [completion = std::move(completion)] {
            ZQPingOutput output;
            output.status = ZQPingOutput::Status::InvalidHost;
            completion(output);
        });
        return;
    }
    // The context owns the run as its parent; the run deletes itself once its result is delivered.
    auto* run = new ZQPingRun(context, std::move(completion), m_timers);
    run->start(m_program, arguments(request), deadlineMs(request));
}

ZQPingOutput ZQSystemPinger::pingAndWait(const ZQPingRequest& request) const {
    if (refuses(request)) {
        ZQPingOutput output;
        output.status = ZQPingOutput::Status::InvalidHost;
        return output;
    }
    QProcess process;
    prepare(process);
    process.start(m_program, arguments(request), QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        ZQPingOutput output;
        output.status = ZQPingOutput::Status::FailedToStart;
        return output;
    }
    // Waiting here takes the place of the deadline timer. After the kill a second wait collects
    // the ended process, and what it printed until then is still returned.
    if (!process.waitForFinished(deadlineMs(request))) {
        process.kill();
        process.waitForFinished();
        return outputOf(process, ZQPingOutput::Status::Killed, -1);
    }
    return outputOf(process, ZQPingOutput::Status::Finished,
                    process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1);
}
