/*
 * Carries out a device-test page's requests on one Agora session and sends what the session
 * reports back to the page. Activation registers the page's events; list, selection and
 * device-test requests make the session if it is missing, while the echo test does nothing without
 * one. The session and the preview widget are the state these requests share. Volumes, camera
 * readiness and network quality come back through the session's event handler and leave as bridge
 * events. Deactivation and destruction both end in clear().
 */
#include "ZQStudentItTestState.h"

#include "ZQTeacherItTestState.h"
#include "media/devices/ZQLiveKitDeviceEvents.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"
#include "web/events/devices/tests/ZQJSNetworkQualityEvent.h"
#include "web/events/devices/tests/ZQJSNewDeviceTestEvent.h"
#include "web/events/devices/tests/ZQJSStartAudioRecordEvent.h"
#include "web/events/devices/tests/ZQJSTestDeviceEvent.h"

#include <QJsonObject>

namespace {
const QString kStart = QStringLiteral("start");
const QString kStop = QStringLiteral("stop");
} // namespace

ZQStudentItTestState::ZQStudentItTestState(const QString& url, QWebEngineView* webView,
                                           ZQWebViewJavascriptBridge* bridge, const ZQStateContext& context,
                                           const ZQAgoraLiveKitServices& liveKitServices, QObject* parent)
    : ZQBaseState(url, webView, bridge, context, parent)
    , m_liveKitServices(liveKitServices) {}

// By now the part of a derived state is already gone, so the virtual stopTestNetwork() reached
// through clear() is this class's own version, even for a teacher's state.
ZQStudentItTestState::~ZQStudentItTestState() {
    clear();
}

std::unique_ptr<ZQBaseState>
ZQStudentItTestState::makeForRole(bool isTeacher, const QString& url, QWebEngineView* webView,
                                  ZQWebViewJavascriptBridge* bridge, const ZQStateContext& context,
                                  const ZQAgoraLiveKitServices& liveKitServices) {
    if (isTeacher)
        return std::make_unique<ZQTeacherItTestState>(url, webView, bridge, context, liveKitServices);
    return std::make_unique<ZQStudentItTestState>(url, webView, bridge, context, liveKitServices);
}

// onKillActive() walks this list to unregister, so an event registered in onWillSetActive() must
// be named here too, or nothing in this class removes its handler.
QList<ZQJSEventClass> ZQStudentItTestState::eventArr() {
    return {
        ZQJSEventClass::of<ZQJSMicrophoneListEvent>(),   ZQJSEventClass::of<ZQJSCameraListEvent>(),
        ZQJSEventClass::of<ZQJSPlaybackListEvent>(),     ZQJSEventClass::of<ZQJSSelectCameraEvent>(),
        ZQJSEventClass::of<ZQJSSelectMicrophoneEvent>(), ZQJSEventClass::of<ZQJSSelectPlaybackEvent>(),
        ZQJSEventClass::of<ZQJSTestDeviceEvent>(),       ZQJSEventClass::of<ZQJSNewDeviceTestEvent>(),
    };
}

QWidget* ZQStudentItTestState::videoView() const {
    return m_videoView.data();
}

void ZQStudentItTestState::onWillSetActive() {
    ZQBaseState::onWillSetActive();
    // The handlers reach this state only while it lives (registerJSEvent).
    const auto list = [this](const ZQJSBridgeEventPtr& event) {
        // The cast is unchecked: this handler may be registered only for classes derived from
        // ZQJSDeviceListEvent. The event then tells its own device type, which lets one handler
        // serve three classes.
        const auto& asked = static_cast<const ZQJSDeviceListEvent&>(*event);
        handleListEvent(asked, asked.deviceType());
    };
    const auto select = [this](const ZQJSBridgeEventPtr& event) {
        // Unchecked as well, so only classes derived from ZQJSSelectDeviceEvent may be registered
        // with this handler.
        const auto& asked = static_cast<const ZQJSSelectDeviceEvent&>(*event);
        handleSelectDeviceEvent(asked, asked.deviceType());
    };
    registerJSEvent(ZQJSEventClass::of<ZQJSMicrophoneListEvent>(), list);
    registerJSEvent(ZQJSEventClass::of<ZQJSCameraListEvent>(), list);
    registerJSEvent(ZQJSEventClass::of<ZQJSPlaybackListEvent>(), list);
    registerJSEvent(ZQJSEventClass::of<ZQJSSelectCameraEvent>(), select);
    registerJSEvent(ZQJSEventClass::of<ZQJSSelectMicrophoneEvent>(), select);
    registerJSEvent(ZQJSEventClass::of<ZQJSSelectPlaybackEvent>(), select);
    registerJSEvent<ZQJSTestDeviceEvent>(
        [this](const std::shared_ptr<ZQJSTestDeviceEvent>& event) { handleTestDeviceEvent(*event); });
    registerJSEvent<ZQJSNewDeviceTestEvent>(
        [this](const std::shared_ptr<ZQJSNewDeviceTestEvent>& event) { handleNewTestDeviceEvent(*event); });
}

void ZQStudentItTestState::onKillActive() {
    ZQBaseState::onKillActive();
    for (const ZQJSEventClass& cls : eventArr())
        unRegisterJSEvent(cls);
    // Clearing comes after the handlers are unregistered, so a page request cannot make a new
    // session through them once the old one is gone.
    clear();
}

// The network test is stopped while the session still exists, because the student's version needs
// the session to stop it. Each step copes with having nothing to remove, so calling this on
// deactivation and again from the destructor is fine.
void ZQStudentItTestState::clear() {
    removeVideoView();
    stopTestNetwork();
    if (m_liveKit) {
        m_liveKit->destroyLiveKit({});
        m_liveKit.reset();
    }
}

void ZQStudentItTestState::createLiveKit() {
    m_liveKit = std::make_unique<ZQAgoraLiveKit>(QString(), QString(), 0, 0, m_liveKitServices);
    // Without a channel the session only turns video on, picks the default
    // devices and reports volumes.
    m_liveKit->loadLiveKit(QString(), {});
    // The pointer turns null when the state is destroyed, so an event the session delivers late is
    // dropped instead of reaching a dead object.
    QPointer<ZQStudentItTestState> self(this);
    m_liveKit->setEventHandler([self](const ZQLiveKitEvent& event) {
        if (self)
            self->onHanleLiveKitEvent(event);
    });
}

// An existing session is kept, so one page request builds on the device choices and tests of those
// before it. The handlers that call this may use m_liveKit without checking it.
void ZQStudentItTestState::ensureLiveKit() {
    if (!m_liveKit)
        createLiveKit();
}

void ZQStudentItTestState::handleListEvent(const ZQJSDeviceListEvent& event, ZQDeviceItem::Type type) {
    Q_UNUSED(type) // the event's own kind
    ensureLiveKit();
    ZQLiveKitDeviceEvents::answerDeviceList(event, m_liveKit.get());
}

void ZQStudentItTestState::handleSelectDeviceEvent(const ZQJSSelectDeviceEvent& event,
                                                   ZQDeviceItem::Type type) {
    // The session is made before the id is looked at, so even a selection with an empty id leaves
    // one behind for the echo test.
    ensureLiveKit();
    const ZQDeviceItem item{event.deviceId, QString(), type};
    if (item.deviceId.isEmpty())
        return;
    switch (type) {
    case ZQDeviceItem::Camera:
        // Without a preview only the device is chosen.
        m_liveKit->startCaptureDevice(item, m_videoView.data());
        break;
    case ZQDeviceItem::Speaker:
        m_liveKit->startPlaybackDevice(item);
        break;
    case ZQDeviceItem::Microphone:
        m_liveKit->startRecordingDevice(item);
        break;
    }
}

// An action other than "start" or "stop" is ignored, as is an unknown type, though the session has
// been made by then. Starting passes no device, which leaves the choice to the session; picking a
// particular one is the job of handleSelectDeviceEvent().
void ZQStudentItTestState::handleTestDeviceEvent(const ZQJSTestDeviceEvent& event) {
    ensureLiveKit();
    const bool start = event.action == kStart;
    if (!start && event.action != kStop)
        return;
    if (event.type == QLatin1String("microphone")) {
        if (start)
            m_liveKit->startRecordingDevice(std::nullopt);
        else
            m_liveKit->stopRecordingDevice();
    } else if (event.type == QLatin1String("speaker")) {
        if (start)
            m_liveKit->startPlaybackDevice(std::nullopt);
        else
            m_liveKit->stopPlaybackDevice();
    } else if (event.type == QLatin1String("camera")) {
        if (start) {
            startPreview(event);
        } else {
            // Capture stops while its widget still exists; only then is the widget deleted.
            m_liveKit->stopCaptureDevice();
            removeVideoView();
        }
    } else if (event.type == QLatin1String("network")) {
        if (start)
            startTestNetwork();
        else
            stopTestNetwork();
    }
}

// Expects the session to exist, which handleTestDeviceEvent() sees to. Without a browser no widget
// is made and capture starts with a null view.
void ZQStudentItTestState::startPreview(const ZQJSTestDeviceEvent& event) {
    // One preview at a time: an earlier one would stay over the page for good.
    removeVideoView();
    if (QWebEngineView* browser = webView()) {
        // The browser owns the widget as its parent. If the browser goes first, the widget goes
        // with it and m_videoView turns null by itself, so it is not deleted twice.
        auto* view = new ZQRtcVideoWidget(browser);
        view->setGeometry(event.previewFrame());
        // A child added to a parent that is already visible stays hidden until it is shown, and
        // raising it puts it above the browser's other children.
        view->show();
        view->raise();
        m_videoView = view;
    }
    m_liveKit->startCaptureDevice(std::nullopt, m_videoView.data());
}

void ZQStudentItTestState::removeVideoView() {
    // Deleting a null pointer does nothing, so this also serves when there is no preview.
    delete m_videoView.data();
    m_videoView = nullptr;
}

void ZQStudentItTestState::handleNewTestDeviceEvent(const ZQJSNewDeviceTestEvent& event) {
    if (event.type != QLatin1String("microphone") || !m_liveKit)
        return;
    // Unlike handleTestDeviceEvent(), this takes every action other than "start" as a stop, an
    // empty one included.
    if (event.action != kStart) {
        m_liveKit->stopTestAudio();
        return;
    }
    QPointer<ZQStudentItTestState> self(this);
    // Each callback becomes one page event that carries only the status; the second number is
    // dropped. A callback after the state is gone does nothing.
    m_liveKit->startTestAudioCallBack([self](qint64 status, qint64) {
        if (!self)
            return;
        auto record = std::make_shared<ZQJSStartAudioRecordEvent>();
        record->eventName = ZQJSStartAudioRecordEvent::eventKey();
        record->status = status;
        self->sendJSEvent(record);
    });
}

void ZQStudentItTestState::startTestNetwork() {
    if (m_liveKit)
        m_liveKit->startTestNetwork();
}

void ZQStudentItTestState::stopTestNetwork() {
    // clear() gets here even when no request ever made a session.
    if (m_liveKit)
        m_liveKit->stopTestNetwork();
}

void ZQStudentItTestState::onHanleLiveKitEvent(const ZQLiveKitEvent& event) {
    switch (event.eventType) {
    case ZQLiveKitEvent::AudioVolume: {
        // A payload of another kind gives a null pointer here and is dropped.
        const auto report =
            std::dynamic_pointer_cast<ZQJSIndicateAudioEvent>(event.obj.value<ZQJSBridgeEventPtr>());
        if (!report)
            return;
        // The page shows one meter: the whole volume as the own user's.
        auto sent = std::make_shared<ZQJSIndicateAudioEvent>(*report);
        // The changes go into a copy, since the report is shared with whoever else holds it.
        // However many speakers it lists, the page receives one entry, with user id 0.
        ZQJSBridgeAudioIndicator own;
        own.uid = 0;
        // A negative total is raised to 0 before the conversion: -1 would otherwise turn into
        // 18446744073709551615, while 120 stays 120.
        own.volume = quint64(qMax<qint64>(0, report->totalVolume));
        sent->indicators = {own};
        sendJSEvent(sent);
        break;
    }
    case ZQLiveKitEvent::CameraReady: {
        auto ready = std::make_shared<ZQJSBridgeEvent>();
        ready->eventName = QStringLiteral("deviceReady");
        ready->params = QJsonObject{{QStringLiteral("type"), QStringLiteral("camera")}};
        sendJSEvent(ready);
        break;
    }
    case ZQLiveKitEvent::LastMileQuality:
        // A payload that is not a number is read as 0.
        sendLastmileQuality(event.obj.toLongLong());
        break;
    default:
        break;
    }
}

// Both network tests end here, the student's last-mile test and the teacher's download test, so
// the page handles the same event for either role.
void ZQStudentItTestState::sendLastmileQuality(qint64 quality) {
    auto event = std::make_shared<ZQJSNetworkQualityEvent>();
    event->eventName = ZQJSNetworkQualityEvent::eventKey();
    event->rxQuality = quality;
    event->uid = 0;
    sendJSEvent(event);
}
