#pragma once

#include "classroom/webroom/ZQWebRoomServices.h"
#include "network/preclass/ZQRoomInfoCollectSchedule.h"

#include <QWidget>
#include <functional>

class ZQChooseEpManager;
class ZQUserManager;

// What the web classroom's page state uses besides what every state gets: its
// rooms' services, the logged-in user, the endpoint choice and the class-type
// alert. All must outlive the states.
struct ZQClassRoomServices {
    ZQWebRoomServices room;
    ZQUserManager& user;
    ZQChooseEpManager& chooseEp;
    // Shows the class-type alert over the controller; `exit` runs when the
    // user leaves through it.
    std::function<void(QWidget* controller, std::function<void()> exit)> showClassTypeAlert;
    // When the room information is collected after an entry.
    ZQRoomInfoCollectSchedule::Timer roomInfoTimer = ZQRoomInfoCollectSchedule::singleShot;
    ZQWebRoomOptions roomOptions = {};
};
