#pragma once

#include <QObject>
#include <QVector>

// One sound file decoded to the engine's audio format (48 kHz mono, 16 bit)
// in the background: samples() follows for each decoded piece, then
// finished() at the end of the file or failed() at an error.
class ZQRtcAudioDecoder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts decoding; failed() may follow before this returns.
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void samples(const QVector<qint16>& samples);
    void finished();
    void failed(const QString& reason);
};
