#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The tiles' and the window's message to the courseware page: user states, a
// star, a card, the video quality, a teacher's command or a chat message.
class ZQMJSClientToClassRoomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientToClassroom")
    ZQ_JS_CODING({.encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QJsonValue data MEMBER data)
public:
    // The senders' action codes; this direction's codes differ from those of
    // "classroomToClient" above 4.
    enum ActionCode : quint64 {
        Micro = 1,
        Camera = 2,
        Mouse = 3,
        Star = 4,
        SendStudentCard = 5,
        VideoType = 6,
        ChineseCommand = 7,
        Messages = 8,
    };

    QString type;
    QJsonValue data = QJsonValue(QJsonValue::Undefined); // a list or an object, by type

    // The type of the action code; 0 counts as the microphone, codes above 8 as a star.
    void configureActionType(quint64 code);
    // Appends the user's state to the list in data, made first when data holds nothing.
    void addUser(quint64 uid, quint64 role, bool mute);
    // Appends the user id, as a number, to the list in data, made first when data holds nothing.
    void conferStarToUser(quint64 uid);
    // {"videoType": the value as decimal text}, only when data holds nothing.
    void configureVideo(qint64 videoType);

private:
    void append(const QJsonValue& element);
};
