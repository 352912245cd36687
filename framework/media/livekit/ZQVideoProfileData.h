#pragma once

#include <QtGlobal>

// A video encoder profile as the native tiles ask for it.
struct ZQVideoProfileData {
    qint64 width = 0;  // pixels
    qint64 height = 0; // pixels
    qint64 frameRate = 0;
    qint64 bitrate = 0; // kbit/s
};
