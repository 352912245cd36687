#pragma once

// What the Janus lessons of the tests share: a party of a lesson, with its
// engine's reports, and a Janus client that is not ours.
#include "EngineEvents.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace JanusLessonKit {

inline const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");

struct Party {
    // Parties meet through the media server: the engine's hub stays empty.
    explicit Party(quint64 uid)
        : uid(uid)
        , engine(std::make_shared<ZQRtcLocalHub>(), {1000, 3000, 300}) {
        engine.setObserver(&events);
        engine.enableVolumeIndication(200, 1);
        engine.enableVideo(true);
        engine.setVideoEncoding({QSize(320, 240), 15, 300});
    }
    ~Party() { engine.setObserver(nullptr); }
    quint64 uid;
    EngineEvents events;
    ZQRtcLocalEngine engine;
    FakeRenderView view; // the other party
};

// A Janus client that is not ours: Python's urllib for the signalling and
// GStreamer's webrtcbin for the media (tests/fixtures/janus/janus_peer.py).
class ForeignPeer {
public:
    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    // Empty when Python can drive webrtcbin here; else why not.
    static QString missing() {
        QProcess probe;
        probe.start(python(), {"-c", "import gi; gi.require_version('GstWebRTC', '1.0'); "
                                     "from gi.repository import GstWebRTC"});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            return QStringLiteral("python3-gi and gir1.2-gst-plugins-bad-1.0 are needed");
        return {};
    }
    // Runs the client with these arguments until it prints `line` (true) or ends.
    bool run(const QStringList& arguments, const char* line, int timeoutMs = 30000) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(python(), QStringList{TestSupport::fixturePath("janus/janus_peer.py")} + arguments);
        return TestSupport::waitFor(
                   [&] {
                       m_said += m_process.readAll();
                       return m_said.contains(line) || m_process.state() == QProcess::NotRunning;
                   },
                   timeoutMs) &&
               m_said.contains(line);
    }
    QString said() { return QString::fromUtf8(m_said += m_process.readAll()); }
    // Runs the client with these arguments to its end: what it printed last.
    QJsonValue answer(const QStringList& arguments) {
        m_process.start(python(), QStringList{TestSupport::fixturePath("janus/janus_peer.py")} + arguments);
        if (!m_process.waitForFinished(30000))
            return {};
        m_said = m_process.readAllStandardOutput().trimmed();
        const QByteArray last = m_said.mid(m_said.lastIndexOf('\n') + 1);
        return QJsonDocument::fromJson("[" + last + "]").array().at(0);
    }
    // Hands the running client one line of commands.
    void tell(const QByteArray& line) { m_process.write(line + '\n'); }
    ~ForeignPeer() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QByteArray m_said;
};

} // namespace JanusLessonKit
