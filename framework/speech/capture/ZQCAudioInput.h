#pragma once

#include <QByteArray>

// Takes audio that the caller hands in: 16 kHz 16-bit mono PCM.
class ZQCAudioInput {
public:
    virtual ~ZQCAudioInput() = default;
    virtual void newDataReady(const QByteArray& bytes) = 0;
};
