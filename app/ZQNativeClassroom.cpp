/*
 * Puts together the services a native classroom window needs from those of the application. The
 * constructor sets up the tiles and the speech parts once; windowFactory returns a function that
 * makes a window for a URL with a service bundle of its own. The LiveKit and room services go in
 * as functions, so they are built when the window asks for them. These functions refer to this
 * object and to the application's services, so both must outlive the factory and its windows.
 */
#include "ZQNativeClassroom.h"

#include "ZQAppServices.h"
#include "classroom-window/window/ZQNativeMathViewController.h"
#include "classroom/business/ZQMRoomInfoTool.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/threading/ZQTimerSource.h"
#include "speech/reporter/ZQCloudSpeechReporter.h"
#include "ui/ZQAnimationClock.h"

#include <QWebEngineView>

// Members are initialised in the order of their declaration, so the key chain must be declared
// before the speech utility that receives it.
ZQNativeClassroom::ZQNativeClassroom(ZQAppServices& app)
    : m_app(app)
    , m_tiles(ZQMVideoModeServices{app.user, app.classroom, app.notifications, app.userDefaults, app.qos,
                                   app.displaySleep, ZQTimerSource::system()})
    , m_speechKeyChain(app.secrets)
    , m_speechUtility(app.reachability, m_speechKeyChain)
    , m_speechReporters([this] {
        // Each call makes a new reporter on the one shared speech utility.
        return new ZQCloudSpeechReporter(m_speechUtility, {m_app.speechUploadLane, m_app.kodoRegions});
    }) {}

ZQMathViewControllerFactory ZQNativeClassroom::windowFactory() {
    return [this](const QString& rootUrl) -> ZQMathViewController* {
        // The closures below capture this reference, which binds them to the application's object
        // itself, so they stay valid after the factory call returns.
        ZQAppServices& app = m_app;
        ZQNativeMathViewServices services{
            app.user,
            app.classroom,
            app.qos,
            app.sender,
            app.userDefaults,
            app.settings,
            app.reachabilityObservers,
            app.polling,
            app.route,
            [this, &app] {
                ZQLiveKitBusinessServices live{app.user,
                                               app.classroom,
                                               app.qos,
                                               app.notifications,
                                               ZQLiveKitBusinessLiveKits::standard(app.agoraSessions),
                                               m_tiles,
                                               m_layouts,
                                               app.audioPlaySwitch};
                // The device's id is fetched when the speech services ask for it, not when the
                // bundle is built.
                live.speech = ZQLiveKitSpeechServices{&m_speechReporters,
                                                      [this] { return m_speechUtility.uuidForDevice(); }};
                return live;
            },
            [&app] {
                return ZQRoomBusinessServices{
                    app.classroom, app.user, app.qos, app.notifications, app.route, app.preClassTest, [] {
                        return ZQDeviceInfo::networkType();
                    }};
            },
            app.chooseEp,
            ZQMRoomInfoTool::configuredHosts()};
        // The corrected time is read at each call, so a correction made after the window opened
        // still counts.
        return new ZQNativeMathViewController(
            rootUrl, std::move(services), app.browserProfile.get(),
            ZQNativeMathViewTimes{ZQTimerSource::system(), ZQAnimationClock::system(),
                                  [&app] { return app.time.correctedTimestamp(); }},
            // The page learns the local server's address only while it listens.
            [&app]() -> std::optional<quint16> {
                // Asked anew at each call, so a server that starts or stops while the window is
                // open is noticed.
                if (!app.localServer.isRunning())
                    return std::nullopt;
                return app.localServer.listeningPort();
            });
    };
}
