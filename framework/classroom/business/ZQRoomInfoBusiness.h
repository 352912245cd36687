#pragma once

#include "ZQMRoomInfoTool.h"
#include "classroom/room/ZQRoomInfo.h"
#include "web/events/ZQBaseBusiness.h"

#include <functional>
#include <memory>
#include <optional>

class ZQAddStudentEvent;
class ZQChangeTeacherEvent;
class ZQJSEnterNativeRoomEvent;

// Who is in the native classroom's room, as the courseware page tells it:
// the first "enterNativeRoom" goes to the first-room-information receiver
// (the window enters the room with it), every later one and every roster
// change ("changeTeacherVideo", "addStudent") to the roster-change receiver.
// Main thread only.
class ZQRoomInfoBusiness : public ZQBaseBusiness {
    Q_OBJECT
public:
    using Receiver = std::function<void(const ZQRoomInfo& roomInfo)>;

    ZQRoomInfoBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, const QString& classId,
                       const QString& classToken, const QStringList& roomInfoHosts, ZQRequestManager& sender,
                       QObject* parent = nullptr);

    void reqRoomInfo(Receiver receiver) { m_reqInfoFinsih = std::move(receiver); }
    void setRoomUserChanged(Receiver receiver) { m_roomUserChanged = std::move(receiver); }
    const std::optional<ZQRoomInfo>& roomInfo() const { return m_roomInfo; }
    ZQMRoomInfoTool& roomInfoTool() { return *m_roomInfoTool; }

    // Fetches the room information natively; taken only while none has come.
    void run();
    void notifyRoomInfoChanged();

    void handleZQJSEnterNativeRoomEvent(const std::shared_ptr<ZQJSEnterNativeRoomEvent>& event);
    void handleZQChangeTeacherEvent(const std::shared_ptr<ZQChangeTeacherEvent>& event);
    void handleZQAddStudentEvent(const std::shared_ptr<ZQAddStudentEvent>& event);

protected:
    void routeJSEvents(ZQJSEventCenter& center) override;

private:
    void fillRoomInfoAndNotifyWait(const ZQRoomInfo& roomInfo);
    void addUser(const char* eventKey, const std::optional<ZQJSBridgeUser>& user);

    std::optional<ZQRoomInfo> m_roomInfo;
    Receiver m_reqInfoFinsih;
    Receiver m_roomUserChanged;
    ZQMRoomInfoTool* m_roomInfoTool;
};
