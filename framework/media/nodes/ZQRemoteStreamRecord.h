#pragma once

#include "media/livekit/ZQBaseLiveKit.h"

#include <QtGlobal>

// What a node last asked of the engine for a remote user's streams: the audio
// and video mutes, asked again with the wanted stream when the user joins.
// Shared by the web and the native classroom's remote nodes.
struct ZQRemoteStreamRecord {
    bool audioMuted = false;
    bool videoMuted = false;

    void muteAudio(ZQBaseLiveKit* liveKit, quint64 uid, bool mute) {
        audioMuted = mute;
        if (liveKit)
            liveKit->muteRemoteStream(ZQBaseLiveKit::Audio, uid, mute);
    }
    void muteVideo(ZQBaseLiveKit* liveKit, quint64 uid, bool mute) {
        videoMuted = mute;
        if (liveKit)
            liveKit->muteRemoteStream(ZQBaseLiveKit::Video, uid, mute);
    }
    // The user joined: the high or low (fluent) stream unless limited, then
    // the recorded mutes again.
    void joined(ZQBaseLiveKit* liveKit, quint64 uid, bool limited, bool fluent) {
        if (!limited && liveKit)
            liveKit->changeRemoteStreamOf(uid, !fluent);
        muteAudio(liveKit, uid, audioMuted);
        muteVideo(liveKit, uid, videoMuted);
    }
};
