#pragma once

#include <QSize>
#include <QtGlobal>

// The video encoder settings the Agora engine takes for the main stream.
struct ZQAgoraVideoEncoderConfiguration {
    // What the encoder gives up first when the network cannot carry the bitrate.
    enum DegradationPreference : qint64 { MaintainQuality = 0, MaintainFramerate = 1, Balanced = 2 };
    // How the encoded picture follows the capture's orientation.
    enum OrientationMode : qint64 { Adaptive = 0, FixedLandscape = 1, FixedPortrait = 2 };

    QSize dimensions;
    qint64 frameRate = 0; // frames per second
    qint64 bitrate = 0;   // kbit/s
    DegradationPreference degradationPreference = MaintainQuality;
    OrientationMode orientationMode = Adaptive;
};
