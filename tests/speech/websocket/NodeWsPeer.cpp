/*
 * Runs the Node server script as a child process and reads its reports as JSON lines from standard
 * output. The constructor hands over the options as one JSON argument and blocks until a line with
 * the port has come, the child has ended or 10 seconds are over. Later lines are collected as
 * close records, read when closes is called.
 */
#include "NodeWsPeer.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QProcessEnvironment>

NodeWsPeer::NodeWsPeer(const QJsonObject& options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NODE_PATH", "/usr/share/nodejs");
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("node", {TestSupport::fixturePath("ws/server.js"),
                             QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(10000))
        return;
    TestSupport::waitFor(
        [this] {
            m_process.waitForReadyRead(50);
            readLines();
            // A child that ends early stops the wait too; the port then stays 0, which isRunning
            // reports as false.
            return m_port != 0 || m_process.state() != QProcess::Running;
        },
        10000);
}

NodeWsPeer::~NodeWsPeer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child gets 2 seconds to end by itself after its input closes.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString NodeWsPeer::url(const QString& pathAndQuery, const QString& scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(pathAndQuery);
}

void NodeWsPeer::readLines() {
    m_pending += m_process.readAllStandardOutput();
    qsizetype newline;
    // An unfinished line stays in m_pending until a later read brings its newline.
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(newline)).object();
        m_pending.remove(0, newline + 1);
        if (line.contains("port"))
            m_port = quint16(line.value("port").toInt());
        else
            m_closes.append(line);
    }
}

QList<QJsonObject> NodeWsPeer::closes(int count, int timeoutMs) {
    TestSupport::waitFor(
        [this, count] {
            readLines();
            return m_closes.size() >= count;
        },
        timeoutMs);
    readLines();
    return m_closes;
}
