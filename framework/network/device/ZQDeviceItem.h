#pragma once

#include <QString>

// A camera, microphone or speaker as the media engines name it.
struct ZQDeviceItem {
    enum Type : qint64 { Camera = 0, Microphone = 1, Speaker = 2 };

    QString deviceId;
    QString deviceName;
    Type deviceType = Camera;
};
