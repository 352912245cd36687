#pragma once

#include <QString>
#include <QtGlobal>

// Why an audio capture could not run: a domain, a code and a description.
struct ZQAudioCaptureError {
    static constexpr const char* Domain = "ZQAudioCaptureErrorDomain";
    enum Code : qint64 {
        // Failures of the system's audio input, with Qt's numbers (QAudio::Error).
        OpenFailed = 1,
        InputFailed = 2,
        UnderrunFailed = 3,
        FatalFailed = 4,
        // The capture's own.
        NoInputDevice = 100,      // the system has no audio input
        FormatNotSupported = 101, // the input cannot record 16 kHz 16-bit mono
        NotPrepared = 102,        // started without a working prepare
    };

    QString domain;
    qint64 code = 0;
    QString description;

    static ZQAudioCaptureError withCode(qint64 code, const QString& description) {
        return {QString::fromLatin1(Domain), code, description};
    }
    bool operator==(const ZQAudioCaptureError& other) const {
        return domain == other.domain && code == other.code;
    }
};
