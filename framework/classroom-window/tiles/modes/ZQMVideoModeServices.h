#pragma once

#include "classroom-window/tiles/assembler/ZMKVideoUICenter.h"
#include "classroom/records/ZQRecordClock.h"
#include "media/nodes/ZQLiveNodeServices.h"

class QSettings;
class ZQClassroomContext;
class ZQDisplaySleepAssertion;
class ZQNotificationCenter;
class ZQQosSink;
class ZQTimerSource;
class ZQUserManager;

// What the tiles of a native classroom use besides the window and the media
// session they are given: the logged-in user (who looks), the classroom (its
// id in the records, its screen ratio), the notifications between the
// teacher's tiles, the user defaults holding the big-mode, stage and hearing
// records with their clock, what the participants' nodes need, and the views'
// timers and screen width. All must outlive the tiles.
struct ZQMVideoModeServices {
    ZQUserManager& user;
    ZQClassroomContext& classroom;
    ZQNotificationCenter& notifications;
    QSettings& userDefaults;
    ZQQosSink& qos;
    ZQDisplaySleepAssertion& displaySleep;
    ZQTimerSource& timers;
    ZQRecordClock clock = ZQSystemRecordClock;
    ZQMVideoContainer::ScreenWidth screenWidth = ZQMVideoContainer::mainScreenWidth;

    ZQLiveNodeServices nodes() const { return {user, classroom, qos, displaySleep}; }
    ZMKVideoUICenterServices views() const { return {user, classroom, timers, screenWidth}; }
};
