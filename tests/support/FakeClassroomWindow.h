#pragma once

// A classroom window without views that wires the four businesses of the
// native classroom as the real window does: made lazily on its event centre,
// ready in the order room, live, endpoint, room information; the room
// information completed with the window's seat count and disguise flag before
// it reaches the live business; the active region and board offsets set on
// every layout pass; the live business told to exit and three businesses
// dropped on exit.
#include "NativeClassroomFakes.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "classroom/business/ZQRoomBusiness.h"
#include "classroom/business/ZQRoomInfoBusiness.h"
#include "network/endpoints/business/ZQEPBusiness.h"
#include "network/endpoints/business/ZQEpRoomController.h"

#include <memory>

class FakeClassroomWindow : public RecordingClassroomWindow, public ZQEpRoomController {
public:
    struct Services {
        std::function<ZQLiveKitBusinessServices()> live;
        std::function<ZQRoomBusinessServices()> room;
        ZQChooseEpManager& chooseEp;
        ZQQosSink& qos;
        QStringList roomInfoHosts;
        ZQRequestManager& sender;
        ZQLiveKitBusinessOptions liveOptions = {};
        ZQRoomBusinessOptions roomOptions = {};
    };

    FakeClassroomWindow(std::shared_ptr<ZQJSEventCenter> center, Services services, QString classroomId,
                        QString classroomToken, quint64 seats = 4, bool disguise = false)
        : m_center(std::move(center))
        , m_services(std::move(services))
        , m_classroomId(std::move(classroomId))
        , m_classroomToken(std::move(classroomToken))
        , m_seats(seats)
        , m_disguise(disguise) {}

    // Makes the businesses and makes them ready.
    void setUp() {
        room().ready();
        live().ready();
        endpoint().ready();
        roomInfo().ready();
    }

    ZQLiveKitBusiness& live() {
        if (!m_live) {
            m_live = std::make_unique<ZQLiveKitBusiness>(m_center, m_services.live(), m_services.liveOptions);
            m_live->setSTotalCount(m_seats);
            m_live->setViewDelegate(this);
        }
        return *m_live;
    }
    ZQEPBusiness& endpoint() {
        if (!m_endpoint) {
            m_endpoint = std::make_unique<ZQEPBusiness>(m_center, m_services.chooseEp, m_services.qos);
            m_endpoint->setRoomID(m_classroomId);
            m_endpoint->setController(this);
            if (m_room)
                m_endpoint->setDelegate(m_room.get());
        }
        return *m_endpoint;
    }
    ZQRoomBusiness& room() {
        if (!m_room) {
            m_room = ZQRoomBusiness::make(m_center, m_services.room(), m_services.roomOptions);
            m_room->setRoomID(m_classroomId);
            m_room->setEpDelegate(&endpoint());
            m_room->setDelegate(&live());
            m_room->setAlertDelegate(this);
            m_room->setBackHomeBlock([this] { exit(); });
            endpoint().setDelegate(m_room.get());
        }
        return *m_room;
    }
    // The room business, without holding it.
    std::weak_ptr<ZQRoomBusiness> roomHandle() {
        room();
        return m_room;
    }
    ZQRoomInfoBusiness& roomInfo() {
        if (!m_roomInfo) {
            m_roomInfo = std::make_unique<ZQRoomInfoBusiness>(m_center, m_classroomId, m_classroomToken,
                                                              m_services.roomInfoHosts, m_services.sender);
            m_roomInfo->reqRoomInfo([this](const ZQRoomInfo& info) { onReqRoomInfo(info); });
            m_roomInfo->setRoomUserChanged([this](const ZQRoomInfo& info) { onRoomInfoChanged(info); });
        }
        return *m_roomInfo;
    }
    bool hasLive() const { return bool(m_live); }
    bool hasRoom() const { return bool(m_room); }

    // One layout pass with the stage region and the board's place.
    void layoutPass(const QRectF& activeRegion, qint64 boardTop, qint64 boardLeft) {
        if (m_live)
            m_live->setActiveRegion(activeRegion);
        if (m_room) {
            m_room->setBoardTop(boardTop);
            m_room->setBoardLeft(boardLeft);
        }
        if (m_live)
            m_live->layoutSubNode();
    }
    void exit() {
        ++exits;
        if (m_live)
            m_live->userExit();
        m_room.reset();
        m_endpoint.reset();
        m_live.reset();
    }

    void showClassTypeAlert(std::function<void()> completion) override {
        calls.append(QStringLiteral("showClassTypeAlert()"));
        if (completion)
            completion();
    }

    int exits = 0;
    QList<ZQRoomInfo> entered; // as the live business got them
    QList<ZQRoomInfo> changed;

private:
    ZQRoomInfo completed(ZQRoomInfo info) const {
        info.sTotalCount = m_seats;
        info.setIsDisguise(m_disguise);
        return info;
    }
    void onReqRoomInfo(const ZQRoomInfo& info) {
        entered.append(completed(info));
        live().userEnterRoom(entered.last());
    }
    void onRoomInfoChanged(const ZQRoomInfo& info) {
        changed.append(completed(info));
        live().onRoomUserChanged(changed.last());
    }

    std::shared_ptr<ZQJSEventCenter> m_center;
    Services m_services;
    QString m_classroomId;
    QString m_classroomToken;
    quint64 m_seats;
    bool m_disguise;
    std::unique_ptr<ZQLiveKitBusiness> m_live;
    std::unique_ptr<ZQEPBusiness> m_endpoint;
    std::shared_ptr<ZQRoomBusiness> m_room;
    std::unique_ptr<ZQRoomInfoBusiness> m_roomInfo;
};
