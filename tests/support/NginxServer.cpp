/*
 * Runs a real nginx process for a test. startOnce() writes a configuration into a fresh temporary
 * folder, launches nginx on a port the system just handed out, and polls that port until a
 * connection succeeds. start() repeats this up to five times and calls stop() after each failed
 * try. The port, TLS flag and folder set by the latest try are what url(), directory() and
 * accessLog() work from. stop() ends the process but keeps the folder, so the logs can still be
 * read afterwards.
 */
#include "NginxServer.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <unistd.h>

namespace TestSupport {

namespace {

QString nginxBinary() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // /usr/sbin is often not on an ordinary user's PATH, so it is searched separately; an empty
    // result means not found in either place.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    return found;
}

quint16 freePort() {
    // Listening on port 0 makes the system choose a free port. The probe closes when it goes out
    // of scope, which lets nginx bind that number. 0 is returned on failure.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool accepts(quint16 port) {
    // A plain TCP connection is enough here, even for a TLS server: no handshake or request is
    // made.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

QByteArray configuration(const NginxServer::Options& options, const QString& dir, quint16 port) {
    // With only one of the two set, the server speaks plain HTTP. startOnce() applies the same
    // test to m_tls; the two must agree or url() would give the wrong scheme.
    const bool tls = !options.certificate.isEmpty() && !options.key.isEmpty();
    QByteArray text;
    // Workers run as the user that started them; as root nginx would switch
    // to "nobody", which cannot read a test's private folders.
    if (geteuid() == 0)
        text += "user root;\n";
    text += "worker_processes " + QByteArray::number(qMax(1, options.workers)) + ";\n";
    text += "pid " + dir.toUtf8() + "/nginx.pid;\n";
    text += "error_log " + dir.toUtf8() + "/error.log warn;\n";
    text += "events { worker_connections 1024; }\n";
    text += "http {\n";
    text += "  types { text/html html; text/css css; application/javascript js; image/png png;"
            " application/zip zip; audio/mpeg mp3; video/mp4 mp4; }\n";
    text += "  default_type application/octet-stream;\n";
    text += "  log_format tandeo '$msec $request_time $status $request_method $request_uri $http_range"
            " $http_if_range $body_bytes_sent';\n";
    text += "  access_log " + dir.toUtf8() + "/access.log tandeo;\n";
    // Without these lines nginx would use temporary folders built into its binary, which a test's
    // user may be unable to write.
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        text += QByteArray("  ") + temp + "_temp_path " + dir.toUtf8() + "/" + temp + ";\n";
    text += "  sendfile on;\n";
    // Inserted as it stands, so it needs its own semicolons. Repeating a directive already set at
    // this level, such as sendfile, makes nginx refuse the configuration.
    text += options.httpDirectives + "\n";
    text += "  server {\n";
    text += "    listen 127.0.0.1:" + QByteArray::number(port) + (tls ? " ssl" : "") + ";\n";
    text += "    server_name localhost;\n";
    if (tls) {
        text += "    ssl_certificate " + options.certificate.toUtf8() + ";\n";
        text += "    ssl_certificate_key " + options.key.toUtf8() + ";\n";
    }
    text += "    root " + options.root.toUtf8() + ";\n";
    text += options.serverDirectives + "\n";
    text += "  }\n}\n";
    return text;
}

} // namespace

NginxServer::~NginxServer() {
    stop();
}

bool NginxServer::available() {
    return !nginxBinary().isEmpty();
}

bool NginxServer::start(const Options& options, QString* error) {
    // The free port is found before nginx binds it, so another program may
    // take it in between: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A failing try overwrites `error`, so the caller sees the text of the last one.
        if (startOnce(options, error))
            return true;
        stop();
    }
    return false;
}

bool NginxServer::startOnce(const Options& options, QString* error) {
    const QString binary = nginxBinary();
    if (binary.isEmpty()) {
        if (error)
            *error = QStringLiteral("nginx is not installed");
        return false;
    }
    // Replacing the pointer deletes the previous folder along with its logs.
    m_dir = std::make_unique<QTemporaryDir>();
    m_port = freePort();
    m_tls = !options.certificate.isEmpty() && !options.key.isEmpty();
    const QString dir = m_dir->path();
    QFile config(dir + "/nginx.conf");
    if (!m_port || !config.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("no port or configuration file");
        return false;
    }
    config.write(configuration(options, dir, m_port));
    // Closing flushes the buffered text, so nginx reads a complete file.
    config.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // "daemon off;" keeps nginx in the foreground. The started process is then the master itself,
    // which state(), processId() and terminate() rely on.
    m_process->start(binary, {"-p", dir, "-c", dir + "/nginx.conf", "-g", "daemon off;"});
    if (!m_process->waitForStarted(5000)) {
        if (error)
            *error = m_process->errorString();
        return false;
    }
    bool accepting = false;
    // The wait also ends when nginx exits, so a rejected configuration fails at once instead of
    // using up the timeout.
    TestSupport::waitFor([&] {
        accepting = m_process->state() == QProcess::Running && accepts(m_port);
        return accepting || m_process->state() != QProcess::Running;
    });
    if (accepting)
        return true;
    if (error) {
        // An early failure may reach only the process's output and a later one only error.log, so
        // both are joined.
        if (m_process->state() != QProcess::Running) {
            QFile log(dir + "/error.log");
            log.open(QIODevice::ReadOnly);
            *error = QString::fromUtf8(m_process->readAll() + log.readAll());
        } else {
            *error = QStringLiteral("nginx did not accept connections");
        }
    }
    return false;
}

void NginxServer::stop() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // On the terminate signal the nginx master shuts its workers down too; kill() is the
        // fallback after five seconds.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

QUrl NginxServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    // setPath() takes the path as decoded text, so a "?" in it is encoded as %3F and does not
    // begin a query.
    url.setPath(path);
    return url;
}

QString NginxServer::directory() const {
    return m_dir ? m_dir->path() : QString();
}

QStringList NginxServer::accessLog() const {
    QFile log(directory() + "/access.log");
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the final newline: "a\nb\n" gives two entries.
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace TestSupport
