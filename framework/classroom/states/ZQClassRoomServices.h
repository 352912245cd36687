#pragma once

#include "classroom/webroom/ZQWebRoomServices.h"
#include "media/agora/ZQAgoraLiveKit.h"
#include "network/preclass/ZQRoomInfoCollectSchedule.h"

#include <QWidget>
#include <functional>

class ZQChooseEpManager;
class ZQUserManager;

// What the classroom pages' states use besides what every state gets: the web
// classroom's rooms' services, the logged-in user, the endpoint choice, the
// class-type alert and what the device-test pages' Agora sessions are made
// of. All must outlive the states.
struct ZQClassRoomServices {
    ZQWebRoomServices room;
    ZQUserManager& user;
    ZQChooseEpManager& chooseEp;
    // Shows the class-type alert over the controller; `exit` runs when the
    // user leaves through it.
    std::function<void(QWidget* controller, std::function<void()> exit)> showClassTypeAlert;
    // What the device-test pages' sessions, which join no channel, are made of.
    ZQAgoraLiveKitServices deviceTest;
    // When the room information is collected after an entry.
    std::reference_wrapper<ZQTimerSource> roomInfoTimers = ZQTimerSource::system();
    ZQWebRoomOptions roomOptions = {};
};
