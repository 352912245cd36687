#pragma once

#include <QtGlobal>

// The layout of linear PCM audio, field for field as the capture describes it.
struct ZQAudioFormatDescription {
    double sampleRate = 16000.0;
    bool isSignedInteger = true;
    bool isPacked = true;
    quint32 bytesPerPacket = 2;
    quint32 framesPerPacket = 1;
    quint32 bytesPerFrame = 2;
    quint32 channelsPerFrame = 1;
    quint32 bitsPerChannel = 16;

    // The speech format: 16 kHz, 16-bit signed, mono, packed.
    static ZQAudioFormatDescription speech() { return {}; }
};
