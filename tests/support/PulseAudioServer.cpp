/*
 * Runs a private sound server as a child process and points this process's clients at it. start()
 * looks for the tools, writes the configuration, launches the server and waits for its socket;
 * only then does it change PULSE_SERVER, so a failed start leaves the variable as it was. player()
 * uses the environment that a successful start() has filled in, so it must come after one. The
 * destructor puts the variable back and ends the server.
 */
#include "PulseAudioServer.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>

PulseAudioServer::~PulseAudioServer() {
    // m_hadServer keeps a variable that was set but empty apart from one that was not set at all.
    if (m_started) {
        if (m_hadServer)
            qputenv("PULSE_SERVER", m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
    }
    // Checked apart from m_started, since a server whose socket never appeared may still be
    // running. Waiting for its end also keeps its folder in place until it has gone.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

bool PulseAudioServer::start(QString* why) {
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty())
        return fail(QStringLiteral("pulseaudio and pacat (pulseaudio-utils) are needed"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QFile config(m_dir.filePath(QStringLiteral("server.pa")));
    if (!config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the server's configuration"));
    // Qt lists no monitor among the inputs: the microphone is the monitor
    // remapped as a source of its own.
    config.write(
        QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                       "load-module module-null-sink sink_name=%2 format=s16le rate=16000 channels=1\n"
                       "load-module module-remap-source master=%2.monitor source_name=microphone\n"
                       "set-default-sink %2\n"
                       "set-default-source microphone\n")
            .arg(socket, QLatin1String(SinkName))
            .toUtf8());
    // Closing flushes the buffered text, so the server reads the whole script.
    config.close();
    // With its home and runtime folders moved, the server neither reads the user's own settings
    // nor meets a server already running for that user.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // -n leaves out the default script and -F loads the one just written. Without daemonizing, the
    // server stays the child that terminate() reaches, and the idle time of -1 keeps it up while
    // no client is connected.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("-F"), config.fileName(),
                    QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes")});
    if (!m_server.waitForStarted())
        return fail(QStringLiteral("pulseaudio did not start"));
    // A started process does not accept clients yet; the socket file shows that the protocol
    // module is loaded. After ten seconds without it, the server's merged output goes into the
    // reason.
    if (!TestSupport::waitFor([&] { return QFile::exists(socket); }, 10000))
        return fail(QStringLiteral("pulseaudio did not come up: ") +
                    QString::fromLocal8Bit(m_server.readAll()));
    const QByteArray address = "unix:" + socket.toLocal8Bit();
    m_clients = environment;
    m_clients.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(address));
    // The old value must be saved before qputenv() replaces it.
    m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", address);
    m_started = true;
    return true;
}

std::unique_ptr<QProcess> PulseAudioServer::player(int latencyMs) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_clients);
    // Error messages of pacat show up in the test's own output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("pacat"),
                   {QStringLiteral("--playback"), QStringLiteral("--raw"),
                    QStringLiteral("--device=%1").arg(QLatin1String(SinkName)),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                    QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=%1").arg(latencyMs)});
    process->waitForStarted();
    return process;
}
