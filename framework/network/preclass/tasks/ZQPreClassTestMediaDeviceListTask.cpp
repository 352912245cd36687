/*
 * Lists cameras and microphones by running a reader on a pool thread and turning its names into
 * the result map. The reader is passed in, with readNames as the default, so the listing can be
 * replaced without changing the task. stopTest is not overridden, so a time-out does not interrupt
 * a running reader; finish merely ignores names that come too late.
 */
#include "ZQPreClassTestMediaDeviceListTask.h"

#include "network/device/AudioDeviceMac.h"
#include "network/device/ZQCameraDeviceInfo.h"
#include "platform/threading/ZQWorkerThread.h"

#include <QStringDecoder>
#include <cstring>

ZQPreClassTestMediaDeviceListTask::ZQPreClassTestMediaDeviceListTask(int timeoutMs, Reader reader,
                                                                     QObject* parent, ZQTimerSource& timers)
    : ZQPreClassTestBaseTask(timeoutMs, parent, timers)
    , m_reader(std::move(reader)) {}

// Runs on the pool thread, which is why it is static and works on locals alone, without touching
// the task.
ZQPreClassTestMediaDeviceListTask::Names ZQPreClassTestMediaDeviceListTask::readNames() {
    Names names;
    const int cameras = ZQCameraDeviceInfo::captureDeviceCount();
    for (int i = 0; i < cameras; ++i)
        names.cameras << ZQCameraDeviceInfo::deviceNameForIndex(i);
    AudioDeviceMac audio(1);
    const int16_t microphones = audio.RecordingDevices();
    // A count of zero or below skips the loop and leaves the list empty.
    for (int16_t i = 0; i < microphones; ++i) {
        char name[AudioDeviceMac::NameSize];
        char guid[AudioDeviceMac::NameSize];
        // Cleared first, so that a name the call does not write reads as empty. The guid is passed
        // because the call takes one, but it is not used.
        std::memset(name, 0, sizeof name);
        std::memset(guid, 0, sizeof guid);
        audio.RecordingDeviceName(uint16_t(i), name, guid);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(QByteArray(name, qsizetype(strnlen(name, sizeof name))));
        // An unreadable name keeps its place, so the list stays as long as the device count. The
        // decoder is new for each name, so one error does not carry over to the next.
        names.microphones << (decoder.hasError() ? QString() : text);
    }
    return names;
}

QVariantMap ZQPreClassTestMediaDeviceListTask::resultFor(const Names& names) {
    return {{QStringLiteral("cameraList"), names.cameras},
            {QStringLiteral("microphoneList"), names.microphones}};
}

void ZQPreClassTestMediaDeviceListTask::startTest() {
    ZQWorkerThread::runPooled<Names>(this, m_reader,
                                     [this](const Names& names) { finish(resultFor(names)); });
}
