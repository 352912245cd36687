#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <memory>

// A PulseAudio server of the test's own (its own runtime folder and socket),
// started with the modules the test names and stopped with the object. The
// process's PULSE_SERVER points at it, so Qt Multimedia and GStreamer see
// only its devices; it must be made before the process first asks for any.
class PrivatePulseAudio {
public:
    // Each line of modules is one "load-module ..." of the server's start
    // script; the commands ("set-default-source ...") follow them as they stand.
    explicit PrivatePulseAudio(const QStringList& modules, const QStringList& commands = {});
    ~PrivatePulseAudio();

    // Empty when the server runs; else why it does not (the test skips).
    QString problem() const { return m_problem; }
    QString socket() const { return m_socket; }

    // Starts recording a source (a sink's monitor is "<sink>.monitor") as 48 kHz mono.
    class Recording {
    public:
        Recording(const QString& server, const QString& source);
        ~Recording();
        // The samples recorded so far, and forgets them.
        QVector<qint16> take();

    private:
        QProcess m_process;
        QByteArray m_pending;
    };
    std::unique_ptr<Recording> record(const QString& source) const;

    // A player of 16 kHz 16-bit mono PCM into a sink, written to its standard
    // input, with a stream latency of the milliseconds given: it plays what it
    // is given as it is given, in real time.
    std::unique_ptr<QProcess> play(const QString& sink, int latencyMs = 20) const;

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_server;
    QString m_problem;
    QByteArray m_oldServer;
};

namespace ToneAnalysis {

// The strength of one frequency in 48 kHz samples, as the amplitude of a sine
// of that frequency (0 to 32767) that would give it.
double amplitude(const QVector<qint16>& samples, double frequency);
// Decibels of a over b (amplitudes).
double decibels(double a, double b);
// The strength of a frequency in the next half second a recording takes.
double heard(PrivatePulseAudio::Recording& recording, double frequency);

} // namespace ToneAnalysis
