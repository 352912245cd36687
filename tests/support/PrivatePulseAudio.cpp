/*
 * Starts a separate pulseaudio from a generated script, waits for its socket and then points the
 * process's PULSE_SERVER at it. A failure in the constructor is reported through problem(), so a
 * test checks that first. record() and play() launch parec and pacat against the same socket. The
 * tone functions take the recorded samples and measure how strongly one frequency is present,
 * which lets a test tell what reached a sink.
 */
#include "PrivatePulseAudio.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <cmath>

PrivatePulseAudio::PrivatePulseAudio(const QStringList& modules, const QStringList& commands) {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty()) {
        m_problem = QStringLiteral("pulseaudio and parec are needed");
        return;
    }
    m_socket = m_dir.filePath("native");
    QFile script(m_dir.filePath("server.pa"));
    if (!script.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write the server's script");
        return;
    }
    // The socket module lets clients in without a cookie, which they would otherwise have to share
    // with this server.
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n")
                     .arg(m_socket)
                     .toUtf8());
    for (const QString& module : modules)
        script.write(("load-module " + module + "\n").toUtf8());
    for (const QString& command : commands)
        script.write((command + "\n").toUtf8());
    script.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the runtime path lie in the temporary folder, which keeps the server away from the
    // user's own PulseAudio files.
    environment.insert("HOME", m_dir.path());
    environment.insert("PULSE_RUNTIME_PATH", m_dir.filePath("runtime"));
    environment.remove("PULSE_SERVER");
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // "-n" skips the default script, so just the modules named here are loaded. The server stays
    // in the foreground for QProcess to control, and the negative idle time stops it from exiting
    // while no client is connected.
    m_server.start("pulseaudio", {"-n", "-F", script.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                                  "--use-pid-file=no", "--disable-shm=yes"});
    // The wait ends when the socket appears or the server exits; the last check tells the two
    // apart.
    if (!m_server.waitForStarted() ||
        !TestSupport::waitFor(
            [this] { return QFile::exists(m_socket) || m_server.state() == QProcess::NotRunning; }, 10000) ||
        !QFile::exists(m_socket)) {
        m_problem = QStringLiteral("pulseaudio did not start: ") + QString::fromUtf8(m_server.readAll());
        return;
    }
    m_oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
}

PrivatePulseAudio::~PrivatePulseAudio() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    if (m_oldServer.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_oldServer);
}

std::unique_ptr<PrivatePulseAudio::Recording> PrivatePulseAudio::record(const QString& source) const {
    return std::make_unique<Recording>("unix:" + m_socket, source);
}

std::unique_ptr<QProcess> PrivatePulseAudio::play(const QString& sink, int latencyMs) const {
    auto process = std::make_unique<QProcess>();
    // Errors from pacat go to the test's own error output, where they can be seen.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start("pacat",
                   {"--server=unix:" + m_socket, "--playback", "--raw", "--device=" + sink, "--format=s16le",
                    "--rate=16000", "--channels=1", QStringLiteral("--latency-msec=%1").arg(latencyMs)});
    process->waitForStarted();
    return process;
}

PrivatePulseAudio::Recording::Recording(const QString& server, const QString& source) {
    // The rate must stay at 48000, because amplitude() and heard() calculate with that number.
    m_process.start("parec", {"--server=" + server, "--device=" + source, "--raw", "--rate=48000",
                              "--channels=1", "--format=s16le", "--latency-msec=20"});
    m_process.waitForStarted();
}

PrivatePulseAudio::Recording::~Recording() {
    m_process.kill();
    m_process.waitForFinished();
}

QVector<qint16> PrivatePulseAudio::Recording::take() {
    m_pending += m_process.readAllStandardOutput();
    // A read can end in the middle of a sample. With 5 bytes pending, 2 samples are returned and
    // the odd byte waits for the next call.
    const qsizetype count = m_pending.size() / 2;
    QVector<qint16> samples(count);
    memcpy(samples.data(), m_pending.constData(), size_t(count) * 2);
    m_pending.remove(0, count * 2);
    return samples;
}

namespace ToneAnalysis {

double heard(PrivatePulseAudio::Recording& recording, double frequency) {
    // Drops what was recorded earlier, so only sound taken after this call is measured.
    recording.take();
    QVector<qint16> samples;
    TestSupport::waitFor(
        [&] {
            samples += recording.take();
            // 24000 samples are half a second at 48 kHz. If they do not arrive in five seconds,
            // whatever came is measured, and none at all gives 0.
            return samples.size() >= 24000;
        },
        5000);
    return amplitude(samples, frequency);
}

double amplitude(const QVector<qint16>& samples, double frequency) {
    if (samples.isEmpty())
        return 0;
    // Goertzel's single-bin transform.
    const double w = 2 * M_PI * frequency / 48000.0;
    // s1 and s2 hold the last two values of a recurrence tuned to the frequency, so one pass needs
    // no stored spectrum.
    const double coefficient = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    for (const qint16 sample : samples) {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A over N samples gives a magnitude near A*N/2, hence the scaling: 1000
    // over 24000 samples gives 12000000, and 2*12000000/24000 is 1000 again. Rounding can push the
    // power just below zero, which qMax() catches before the root.
    return 2 * std::sqrt(qMax(0.0, power)) / double(samples.size());
}

double decibels(double a, double b) {
    // The floor of 0.001 keeps silence from causing a division by zero or a logarithm of zero.
    // 1000 over 100 is 20 dB, 100 over 0 is 100 dB, and 0 over 0 is 0 dB.
    return 20 * std::log10(qMax(a, 1e-3) / qMax(b, 1e-3));
}

} // namespace ToneAnalysis
