#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// The speech scoring service's stand-in and its object storage
// (tests/fixtures/speech/scoring_service.py on Debian's aiohttp, reading and
// writing packages through flatc-generated Python code) as a child process on
// two free loopback ports; it ends when the object goes away.
class ScoringServicePeer {
public:
    // The Kodo upload token's bucket and keys, and OSS's temporary keys, as the
    // stand-in holds them.
    static constexpr const char* KodoBucket = "speech-records";
    static constexpr const char* OssBucket = "speech-oss";

    explicit ScoringServicePeer(const QJsonObject& configuration = {});
    ~ScoringServicePeer();
    ScoringServicePeer(const ScoringServicePeer&) = delete;
    ScoringServicePeer& operator=(const ScoringServicePeer&) = delete;

    bool isRunning() const { return m_port != 0; }
    // "http://127.0.0.1:<port>" with an optional path prefix.
    QString base(const QString& prefix = {}) const;
    QString storageBase() const;

    // The requests the stand-in took, one JSON object each, in order.
    QList<QJsonObject> entries();
    // The platform calls the stand-in took to the path given ("result/save").
    QList<QJsonObject> calls(const QString& name);
    // Those that have the key, waiting up to the time given for at least count.
    QList<QJsonObject> entriesWith(const QString& key, int count = 1, int timeoutMs = 10000);
    // The storage's "maxInFlight" and "stored" keys.
    QJsonObject storageStats();

private:
    void readLines();

    QTemporaryDir m_generated;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_storagePort = 0;
    QByteArray m_pending;
    QList<QJsonObject> m_entries;
};
