#pragma once

#include "network/device/ZQDeviceItem.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <vector>

// One row of the settings menu, or one entry of the video-mode side list.
// A device row's side list is its devices; the video-mode row's side list is
// its three mode entries.
struct ZQMSettingData {
    enum Category : qint64 { Microphone = 1, Speaker = 2, Camera = 3, Reset = 4, VideoMode = 5 };

    QString name;
    QPixmap image;
    qint64 category = 0;
    QList<ZQDeviceItem> devices;
    std::vector<ZQMSettingData> modes;
};
