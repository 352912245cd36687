/*
 * Lets callers list microphones, speakers and cameras, ask for the default one of each, and
 * register a callback, tied to a parent QObject, for audio device changes.
 */
#pragma once

#include "platform/media/ZQMediaDevices.h"

// The machine's devices as Qt Multimedia lists them.
class ZQQtMediaDevices : public ZQMediaDevices {
public:
    QList<ZQMediaDevice> audioInputs() override;
    QList<ZQMediaDevice> audioOutputs() override;
    QList<ZQMediaDevice> videoInputs() override;
    ZQMediaDevice defaultAudioInput() override;
    ZQMediaDevice defaultAudioOutput() override;
    ZQMediaDevice defaultVideoInput() override;
    QObject* watchAudioDevices(QObject* parent, std::function<void()> changed) override;
};
