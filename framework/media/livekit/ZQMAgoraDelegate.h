#pragma once

#include "network/device/ZQDeviceItem.h"

#include <QList>
#include <QString>

// What the native classroom's media adapters report to the classroom window.
// Every method is optional: the defaults ignore the report.
class ZQMAgoraDelegate {
public:
    virtual ~ZQMAgoraDelegate() = default;
    // 0 to 5, 5 the best.
    virtual void reportNetworkQuality(qint64 level) { Q_UNUSED(level) }
    virtual void reportNetDelay(quint64 delayMs, quint64 lostPercent) {
        Q_UNUSED(delayMs)
        Q_UNUSED(lostPercent)
    }
    virtual void reportCpuUsage(quint64 percent) { Q_UNUSED(percent) }
    virtual void reportMicrophones(const QList<ZQDeviceItem>& devices) { Q_UNUSED(devices) }
    virtual void reportCameras(const QList<ZQDeviceItem>& devices) { Q_UNUSED(devices) }
    virtual void reportSpeakers(const QList<ZQDeviceItem>& devices) { Q_UNUSED(devices) }
    // The page's "downGrading": the video is limited, and whether it is kept fluent.
    virtual void reportVideoQulity(bool limited, bool fluent) {
        Q_UNUSED(limited)
        Q_UNUSED(fluent)
    }
    virtual void showToast(const QString& text, qint64 level) {
        Q_UNUSED(text)
        Q_UNUSED(level)
    }
};
