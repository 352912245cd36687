#pragma once

#include "classroom/business/ZQLiveKitBusinessServices.h"
#include "classroom/business/ZQRoomBusiness.h"
#include "panels/topbar/ZQMRecordTimerHelper.h"

#include <QStringList>
#include <functional>
#include <optional>

class QSettings;
class ZQAnimationClock;
class ZQChooseEpManager;
class ZQClassroomContext;
class ZQMNetworkObervableProtocol;
class ZQPollingManager;
class ZQQosSink;
class ZQRequestManager;
class ZQSettings;
class ZQSwitchRoute;
class ZQTimerSource;
class ZQUserManager;

// What the native classroom window uses. All must outlive it.
struct ZQNativeMathViewServices {
    ZQUserManager& user;
    ZQClassroomContext& classroom;
    ZQQosSink& qos;
    ZQRequestManager& sender;
    QSettings& userDefaults;
    const ZQSettings& settings;
    // Told of every change of the network's reachability.
    ZQMNetworkObervableProtocol& reachability;
    // The in-room probe's tick and the line it may switch.
    ZQPollingManager& polling;
    ZQSwitchRoute& route;
    // The businesses' own services, asked for when each business is made.
    std::function<ZQLiveKitBusinessServices()> live;
    std::function<ZQRoomBusinessServices()> room;
    ZQChooseEpManager& chooseEp;
    // The room-information hosts, the primary first.
    QStringList roomInfoHosts;
    ZQLiveKitBusinessOptions liveOptions = {};
    ZQRoomBusinessOptions roomOptions = {};
};

// The window's clocks.
struct ZQNativeMathViewTimes {
    // Toasts, the help status and the class clock's tick.
    ZQTimerSource& timers;
    // The star's particles.
    ZQAnimationClock& animations;
    // The class clock: the platform's corrected time, milliseconds.
    ZQMRecordTimerHelper::Clock classClock;
    // Milliseconds since 1970 for the load time and the drags' spacing.
    std::function<qint64()> now = {};
};

// The port of the local server that serves cached courseware, when it runs.
using ZQLocalServerPort = std::function<std::optional<quint16>()>;
