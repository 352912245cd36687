/*
 * Couples the classmate's video and sound to the tile's place. The join, frame and status
 * overrides let the base class handle the event first, then read isEmbed() and isAbsent() and end
 * in muteSSStream, which gives the node and the tile's status display the same flag.
 */
#include "ZQMUSSVideoMode.h"

#include "media/nodes/native/ZQMLiveNodeProtocol.h"

std::unique_ptr<ZMKVideoUICenter> ZQMUSSVideoMode::makeUICenter() {
    return std::make_unique<ZMKVideoUICenter>(services().views(), user(), false, nullptr);
}

void ZQMUSSVideoMode::onJoined() {
    ZQMSSVideoMode::onJoined();
    if (uiCenter().isEmbed())
        muteSSStream(true);
}

void ZQMUSSVideoMode::forceSetVideoFrame(const QRectF& frame) {
    ZQMSSVideoMode::forceSetVideoFrame(frame);
    muteSSstreamIfNeed();
}

void ZQMUSSVideoMode::setVideoFrame(const QRectF& frame) {
    ZQMSSVideoMode::setVideoFrame(frame);
    muteSSstreamIfNeed();
}

void ZQMUSSVideoMode::resetVideoFrameBySignal() {
    ZQMSSVideoMode::resetVideoFrameBySignal();
    muteSSStream(true);
}

void ZQMUSSVideoMode::updateOnlineStatus(const ZQJSBridgeOnlineUser& status) {
    ZQMSSVideoMode::updateOnlineStatus(status);
    if (isAbsent())
        muteSSStream(true);
    else
        muteSSstreamIfNeed();
}

void ZQMUSSVideoMode::cameraStateChanged(bool closed) {
    // In the slot the stream is stopped, so a camera change is not passed to the base class there.
    if (uiCenter().isEmbed())
        return;
    ZQMSSVideoMode::cameraStateChanged(closed);
}

void ZQMUSSVideoMode::muteSSstreamIfNeed() {
    muteSSStream(uiCenter().isEmbed());
}

void ZQMUSSVideoMode::muteSSStream(bool mute) {
    // Absence counts only once the class has begun: from then on, even mute false leaves an absent
    // classmate stopped.
    const bool stopped = (isAbsent() && isClassBegin()) || mute;
    ZQMLiveNodeProtocol* participant = node();
    participant->muteVideo(stopped);
    participant->onVideoMuted(stopped);
    participant->muteAudio(stopped);
    uiCenter().changeStatusVisbale(stopped);
}
