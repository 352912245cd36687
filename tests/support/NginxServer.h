#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace TestSupport {

// A private nginx (Debian's) for one test: a generated configuration in a
// temporary folder of its own, one server on a free port of 127.0.0.1,
// stopped when the object goes. Tests use it as the real HTTP peer of our
// clients and servers: byte ranges, ETags, TLS, rate limits.
class NginxServer {
public:
    struct Options {
        // The folder served at "/".
        QString root;
        // Extra lines inside `server { }` and `http { }`.
        QByteArray serverDirectives;
        QByteArray httpDirectives;
        // Both set: the server speaks TLS with this certificate chain and key (PEM).
        QString certificate;
        QString key;
        int workers = 1;
    };

    NginxServer() = default;
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Whether nginx is installed.
    static bool available();

    // Starts nginx and waits until it accepts connections. On failure returns
    // false with nginx's own error text in `error`.
    bool start(const Options& options, QString* error = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    // The master process; its workers are its children. 0 when not running.
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    // "http(s)://127.0.0.1:<port><path>".
    QUrl url(const QString& path = QStringLiteral("/")) const;
    // The server's own folder (configuration, logs, temporary files).
    QString directory() const;

    // The access log so far, one line per finished request:
    // "$msec $request_time $status $request_method $request_uri $http_range
    // $http_if_range $body_bytes_sent" (nginx writes "-" for an absent header).
    QStringList accessLog() const;

private:
    bool startOnce(const Options& options, QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    bool m_tls = false;
};

} // namespace TestSupport
