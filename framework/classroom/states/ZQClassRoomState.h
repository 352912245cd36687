#pragma once

#include "ZQBaseState.h"
#include "ZQClassRoomServices.h"
#include "network/endpoints/choice/ZQChooseEpNotice.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class ZQChooseEpManager;
class ZQJSNativeDispatcherResultEvent;
class ZQWebRoomFacade;

// The web classroom page: a page whose URL carries "classroom_id" and that is
// not shown in the native classroom window. It chooses the media endpoint from
// the start and tells the page, enters the room when the page asks by making
// (or, on a reload of the same room, taking over) the web-room facade, hands
// the page's media and tile events to the facade and the facade's events to
// the page, collects the room's information 10 s after each entry, and leaves
// the room when the page, the platform or a navigation asks for it.
class ZQClassRoomState : public ZQBaseState {
    Q_OBJECT
public:
    // What the endpoint choice reported, as the page is told of it.
    using EpResult = ZQChooseEpNotice::Result;

    ZQClassRoomState(const QString& url, QWebEngineView* webView, ZQWebViewJavascriptBridge* bridge,
                     const ZQStateContext& context, ZQClassRoomServices& services, bool isReload,
                     QObject* parent = nullptr);
    // Quits the room.
    ~ZQClassRoomState() override;

    // The page events the facade takes, in the order they are registered.
    static QList<ZQJSEventClass> eventArr();

    bool isClassroom() const override { return true; }
    // The "classroom_id" query item of the page's URL.
    QString roomId() const override { return m_roomId; }
    bool isReload() const { return m_isReload; }
    QString channel() const { return m_channel; }
    quint64 uid() const { return m_uid; }
    bool isCanSendToWeb() const { return m_epNotice.isCanSendToWeb(); }
    bool isEnterRoomSuccess() const { return m_isEnterRoomSuccess; }
    const std::shared_ptr<ZQWebRoomFacade>& roomFacade() const { return m_roomFacade; }
    const std::shared_ptr<ZQRoomInfoCollectSchedule>& roomInfo() const { return m_roomInfo; }
    // The container that shows the class-type alert; held weakly.
    void setController(QWidget* controller) { m_controller = controller; }

    void onWillSetActive() override;
    void onSetActive() override;
    void onKillActive() override;
    void webPageBack() override;
    void leaveClassroom() override;
    void windowCloseAction() override;
    // Through the facade when there is one, else as a plain classroom record.
    void recordQoSEvent(const QString& subEvent, const QVariantMap& params) override;

    void handleEnterRoomEvent(const std::shared_ptr<ZQJSEnterRoomEvent>& event);
    void startChooseEp();
    void onChooseEpHandler(ZQChooseEpManager* manager);
    void onChooseEpResult(const EpResult& result);
    void handleReChooseEpEvent();
    void collectRoomInfo();
    void refreshRoom();
    void quitImmediately();
    void kickoff();
    void sendExitRoomEvent();
    void showClassTypeAlert();
    void clear() { quitImmediately(); }

private:
    void registerRoomEvents();
    void unregisterRoomEvents();

    ZQClassRoomServices& m_services;
    QPointer<QWidget> m_controller;
    QString m_roomId;
    std::shared_ptr<ZQRoomInfoCollectSchedule> m_roomInfo;
    QString m_channel;
    quint64 m_uid = 0;
    std::shared_ptr<ZQWebRoomFacade> m_roomFacade;
    ZQChooseEpNotice m_epNotice;
    bool m_isEnterRoomSuccess = false;
    std::shared_ptr<ZQJSNativeDispatcherResultEvent> m_nativeDispatcherEvent;
    double m_timeOfEnter = 0;
    double m_loadingDuration = 0;
    bool m_isReload;
};
