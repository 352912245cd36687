// The page events the live business takes, each to its handler.
#include "ZQLiveKitBusiness.h"

#include "web/events/classroom/audio/ZQJSAudioPlayEvent.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMultiAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/audio/ZQJSSetVoumeEvent.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
#include "web/events/classroom/video/ZQCameraMoveStatusEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMicrophoneEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQJSResizeEvent.h"
#include "web/events/classroom/video/ZQJSUserStatusEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/cards/ZQStageCountEvent.h"
#include "web/events/native/tiles/ZQDragToStageEvent.h"
#include "web/events/native/tiles/ZQJSLockVideoEvent.h"
#include "web/events/native/tiles/ZQJSStartClassEvent.h"
#include "web/events/native/tiles/ZQJSVideoAdjustEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"

// Binds the event centre to this object and registers one handler per event type; nothing is
// dispatched here. The last call adds the speech route, which depends on whether this business has
// speech scoring, so the set of routed events is fixed by the object's state at the moment this
// runs.
void ZQLiveKitBusiness::routeJSEvents(ZQJSEventCenter& center) {
    using B = ZQLiveKitBusiness;
    // A named local rather than a temporary, because the same table is handed on by reference to
    // routeSpeechEvents below. The class template's argument is deduced from *this, giving the
    // ZQJSEventRoutes<ZQLiveKitBusiness> that function takes.
    ZQJSEventRoutes routes(center, *this);
    // The type in angle brackets selects the event and the member pointer names what receives it,
    // so the two must be changed together. A new page event needs its header included above and
    // one more link in this chain; a handler that is only declared in the class is not reached
    // through this table.
    routes.on<ZQJSUserStatusEvent>(&B::handleZQJSUserStatusEvent)
        .on<ZQJSCameraEvent>(&B::handleZQJSCameraEvent)
        .on<ZQJSMicrophoneEvent>(&B::handleZQJSMicrophoneEvent)
        .on<ZQJSMoveCameraEvent>(&B::handleZQJSMoveCameraEvent)
        .on<ZQOnlineUserEvent>(&B::handleZQOnlineUserEvent)
        .on<ZQJSResizeEvent>(&B::handleZQJSResizeEvent)
        .on<ZQJSResetCameraEvent>(&B::handleZQJSResetCameraEvent)
        .on<ZQJSAudioPlayEvent>(&B::handleZQJSAudioPlayEvent)
        .on<ZQJSMixAudioEvent>(&B::handleZQJSMixAudioEvent)
        .on<ZQJSSetVoumeEvent>(&B::handleZQJSSetVoumeEvent)
        .on<ZQJSMicrophoneListEvent>(&B::handleZQJSMicrophoneListEvent)
        .on<ZQJSCameraListEvent>(&B::handleZQJSCameraListEvent)
        .on<ZQJSSelectCameraEvent>(&B::handleZQJSSelectCameraEvent)
        .on<ZQJSSelectMicrophoneEvent>(&B::handleZQJSSelectMicrophoneEvent)
        .on<ZQJSMuteRemoteAudioEvent>(&B::handleZQJSMuteRemoteAudioEvent)
        .on<ZQJSPlaybackListEvent>(&B::handleZQJSPlaybackListEvent)
        .on<ZQJSSelectPlaybackEvent>(&B::handleZQJSSelectPlaybackEvent)
        .on<ZQJSEquipmentLimitEvent>(&B::handleZQJSEquipmentLimitEvent)
        .on<ZQMJSClassRoomToClientEvent>(&B::handleZQMJSClassRoomToClientEvent)
        .on<ZQJSStartClassEvent>(&B::handleZQJSStartClassEvent)
        .on<ZQJSSendCardEvent>(&B::handleZQJSSendCardEvent)
        .on<ZQJSInitCardEvent>(&B::handleZQJSInitCardEvent)
        .on<ZQStageCountEvent>(&B::handleZQStageCountEvent)
        .on<ZQDragToStageEvent>(&B::handleZQDragToStageEvent)
        .on<ZQCameraMoveStatusEvent>(&B::handleZQCameraMoveStatusEvent)
        .on<ZQJSMultiAudioEvent>(&B::handleZQJSMultiAudioEvent)
        .on<ZQJSVideoAdjustEvent>(&B::handleZQJSVideoAdjustEvent)
        .on<ZQJSLockVideoEvent>(&B::handleZQJSLockVideoEvent);
    // Adds ZQJSVoiceEvaluaEvent only when m_speech is already set. The speech extension therefore
    // has to exist before routing: one created afterwards would get no page requests through this
    // table until the routes were made again.
    routeSpeechEvents(routes);
}
