#pragma once

#include "ZQBaseState.h"
#include "media/agora/ZQAgoraLiveKit.h"
#include "network/device/ZQDeviceItem.h"

#include <QList>
#include <QPointer>
#include <memory>

class ZQJSDeviceListEvent;
class ZQJSNewDeviceTestEvent;
class ZQJSSelectDeviceEvent;
class ZQJSTestDeviceEvent;
class ZQRtcVideoWidget;

// The pages where a student checks the camera, microphone, speaker and
// network before class: the page lists and picks the devices, tries them and
// measures the network. An Agora session that joins no channel, made by the
// first list, selection or test the page asks for, does the work; its
// volumes, camera readiness and network quality go to the page. The camera
// preview is a widget laid over the browser at the frame the page gives.
class ZQStudentItTestState : public ZQBaseState {
    Q_OBJECT
public:
    // The session's shared pieces are the ones every Agora session is made of.
    ZQStudentItTestState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                         const ZQStateContext& context, const ZQAgoraLiveKitServices& liveKitServices,
                         QObject* parent = nullptr);
    // Clears the state: no preview, test or session outlives it.
    ~ZQStudentItTestState() override;

    // The device-test state of the role: a teacher's for a teacher, else a student's.
    static std::unique_ptr<ZQBaseState> makeForRole(bool isTeacher, const QString& url,
                                                    QWebEngineView* webView,
                                                    ZQWebViewJavascriptBridge* bridge,
                                                    const ZQStateContext& context,
                                                    const ZQAgoraLiveKitServices& liveKitServices);

    // The page events of the device tests, in the order they are registered.
    static QList<ZQJSEventClass> eventArr();

    // The test session, while there is one.
    ZQAgoraLiveKit* liveKit() const { return m_liveKit.get(); }
    // The camera preview, while the page shows one.
    QWidget* videoView() const;

    // The back event, then the device-test events.
    void onWillSetActive() override;
    // Removes what onWillSetActive registered, then clears.
    void onKillActive() override;
    // Removes the preview, stops the network test and ends the session.
    void clear();
    // Makes the session: no token, no channel, user 0; loaded with the
    // built-in application id.
    void createLiveKit();

    void handleListEvent(const ZQJSDeviceListEvent& event, ZQDeviceItem::Type type);
    // Selects the device and restarts its test; an empty id selects nothing.
    void handleSelectDeviceEvent(const ZQJSSelectDeviceEvent& event, ZQDeviceItem::Type type);
    void handleTestDeviceEvent(const ZQJSTestDeviceEvent& event);
    // The microphone's echo test; nothing without a session.
    void handleNewTestDeviceEvent(const ZQJSNewDeviceTestEvent& event);
    // The student's network test is the session's last-mile test.
    virtual void startTestNetwork();
    virtual void stopTestNetwork();
    // The session's volumes, camera readiness and last-mile quality, for the page.
    void onHanleLiveKitEvent(const ZQLiveKitEvent& event);
    // "networkQuality" with the level as the downlink quality of user 0.
    void sendLastmileQuality(qint64 quality);

private:
    void ensureLiveKit();
    void startPreview(const ZQJSTestDeviceEvent& event);
    void removeVideoView();

    const ZQAgoraLiveKitServices m_liveKitServices;
    std::unique_ptr<ZQAgoraLiveKit> m_liveKit;
    QPointer<ZQRtcVideoWidget> m_videoView;
};
