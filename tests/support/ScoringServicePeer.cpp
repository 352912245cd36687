/*
 * Runs a Python HTTP service as a child process and follows it through its standard output, where
 * each line is one JSON object. The constructor generates the package code, starts the script and
 * waits for the line that names the two ports; the other lines are collected as entries. Lines are
 * parsed only when readLines() runs, so each query calls it first. The addresses are of use only
 * once isRunning() is true.
 */
#include "ScoringServicePeer.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

ScoringServicePeer::ScoringServicePeer(const QJsonObject& configuration) {
    QProcess flatc;
    flatc.start("flatc", {"--python", "-o", m_generated.path(),
                          QStringLiteral(TANDEO_SOURCE_DIR "/tests/speech/packages/speech_packages.fbs")});
    // Generation must be finished before the script starts, as Python finds the generated modules
    // through PYTHONPATH.
    if (!flatc.waitForFinished(20000) || flatc.exitCode() != 0) {
        ADD_FAILURE() << "flatc could not generate the Python package code";
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PYTHONPATH", m_generated.path());
    // Keeps Python from leaving bytecode files beside the sources it imports.
    environment.insert("PYTHONDONTWRITEBYTECODE", "1");
    m_process.setProcessEnvironment(environment);
    // Errors go to the test's own output, which leaves standard output to the JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which has aiohttp and flatbuffers.
    m_process.start("/usr/bin/python3",
                    {TestSupport::fixturePath("speech/scoring_service.py"),
                     QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Compact))});
    if (!m_process.waitForStarted(10000))
        return;
    // Also stops when the process ends, so a script that fails early does not use up the 15
    // seconds.
    TestSupport::waitFor(
        [this] {
            m_process.waitForReadyRead(50);
            readLines();
            return m_port != 0 || m_process.state() != QProcess::Running;
        },
        15000);
    if (!m_port)
        ADD_FAILURE() << "the scoring service stand-in did not start";
}

ScoringServicePeer::~ScoringServicePeer() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child has three seconds to end by itself once its input is closed; after that it is
    // killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString ScoringServicePeer::base(const QString& prefix) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(prefix);
}

QString ScoringServicePeer::storageBase() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_storagePort);
}

void ScoringServicePeer::readLines() {
    // A read can end in the middle of a line. The part after the last newline stays in m_pending
    // until a later read completes it.
    m_pending += m_process.readAllStandardOutput();
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object reads as an empty one and is still added to the
        // entries.
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(newline)).object();
        m_pending.remove(0, newline + 1);
        // Only a line with both keys sets the ports, and it is not kept as an entry.
        if (line.contains("port") && line.contains("storagePort")) {
            m_port = quint16(line.value("port").toInt());
            m_storagePort = quint16(line.value("storagePort").toInt());
        } else {
            m_entries.append(line);
        }
    }
}

QList<QJsonObject> ScoringServicePeer::entries() {
    readLines();
    return m_entries;
}

QList<QJsonObject> ScoringServicePeer::calls(const QString& name) {
    QList<QJsonObject> found;
    for (const QJsonObject& entry : entries()) {
        if (entry.value("call").toString() == name)
            found.append(entry);
    }
    return found;
}

QList<QJsonObject> ScoringServicePeer::entriesWith(const QString& key, int count, int timeoutMs) {
    QList<QJsonObject> found;
    TestSupport::waitFor(
        [&] {
            readLines();
            // Rebuilt from all entries at each turn, so nothing is counted twice. If the time runs
            // out, the list returned is shorter than count, which the caller has to check.
            found.clear();
            for (const QJsonObject& entry : std::as_const(m_entries)) {
                if (entry.contains(key))
                    found.append(entry);
            }
            return found.size() >= count;
        },
        timeoutMs);
    return found;
}

QJsonObject ScoringServicePeer::storageStats() {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(storageBase() + "/_stats")));
    TestSupport::waitFor([reply] { return reply->isFinished(); }, 5000);
    // A failed request or an answer that is not JSON gives an empty object.
    const QJsonObject stats = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return stats;
}
