/*
 * Carries one departure in either direction, read by object and written by model. The three
 * numbers start at 0 and the classroom id starts empty, so an event not yet filled in holds
 * defined values.
 */
#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// A student left the classroom.
class ZQStudentOutOfClassEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("outOfTheClassroom")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject,
                  .encoding = ZQJSEventCoding::Encoding::ByModel})
    Q_PROPERTY(QString classroomId MEMBER classroomId)
    Q_PROPERTY(qint64 userId MEMBER userId)
    Q_PROPERTY(qint64 teacherId MEMBER teacherId)
    Q_PROPERTY(qint64 status MEMBER status)
public:
    QString classroomId;
    qint64 userId = 0;
    qint64 teacherId = 0;
    qint64 status = 0;
};
