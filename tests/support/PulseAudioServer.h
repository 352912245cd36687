#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PulseAudio server of the caller's own, on a socket and a runtime folder
// in a temporary folder of its own, with a null sink "speech" (16 kHz mono)
// whose monitor is the default source ("microphone"): what is played into the
// sink is what a microphone of that server hears. While it runs, the process's own
// PulseAudio clients (Qt Multimedia) reach it through PULSE_SERVER. It stops
// when the object goes.
class PulseAudioServer {
public:
    static constexpr const char* SinkName = "speech";

    PulseAudioServer() = default;
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // False, with the reason, when pulseaudio or pacat is missing or the
    // server does not come up.
    bool start(QString* why = nullptr);

    // A player of 16 kHz 16-bit mono PCM into the sink, written to its
    // standard input, with a stream latency of the milliseconds given: it
    // plays what it is given as it is given, in real time.
    std::unique_ptr<QProcess> player(int latencyMs = 20) const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcessEnvironment m_clients;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    bool m_started = false;
};
