#pragma once

#include "ZQPreClassTestBaseTask.h"
#include "platform/threading/ZQTimerSource.h"

#include <QStringList>
#include <functional>

// The names of the cameras and microphones: {"cameraList": [...],
// "microphoneList": [...]}, asked off the main thread.
class ZQPreClassTestMediaDeviceListTask : public ZQPreClassTestBaseTask {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;

    struct Names {
        QStringList cameras;
        QStringList microphones;
    };
    using Reader = std::function<Names()>;

    // The reader runs on a thread of the shared pool.
    explicit ZQPreClassTestMediaDeviceListTask(int timeoutMs = DefaultTimeoutMs, Reader reader = readNames,
                                               QObject* parent = nullptr,
                                               ZQTimerSource& timers = ZQTimerSource::system());

    // The cameras by index, then the microphones as the audio device listing
    // names them (a name that is not UTF-8 is the empty text).
    static Names readNames();
    static QVariantMap resultFor(const Names& names);

protected:
    void startTest() override;
    QVariantMap failureResult() const override { return resultFor(Names()); }

private:
    Reader m_reader;
};
