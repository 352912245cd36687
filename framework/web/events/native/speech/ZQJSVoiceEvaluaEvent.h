#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

// The page starts or stops scoring the student's speech, with the scoring
// options for the speech service.
class ZQJSVoiceEvaluaEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("voiceEvalua")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject, .reportsUnfilled = true})
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString refText MEMBER refText)
    Q_PROPERTY(QString questionId MEMBER questionId)
    Q_PROPERTY(qint32 evalMode MEMBER evalMode)
    Q_PROPERTY(qint32 rank MEMBER rank)
    Q_PROPERTY(qint32 textMode MEMBER textMode)
    Q_PROPERTY(qint64 receiveTimeout MEMBER receiveTimeout)
    Q_PROPERTY(float vadSensivity MEMBER vadSensivity)
    Q_PROPERTY(float minTime MEMBER minTime)
    Q_PROPERTY(bool openVad MEMBER openVad)
public:
    enum ActionCategory : quint64 { Other = 0, Start = 1, Stop = 2 };

    QString action; // "start" or "stop"
    QString refText;
    QString questionId; // echoed in the results
    qint32 evalMode = 0;
    qint32 rank = 0;
    qint32 textMode = 0;
    qint64 receiveTimeout = 0; // longest recording, seconds
    float vadSensivity = 0;
    float minTime = 0;
    bool openVad = false;

    // The code of the action, found at every read; anything but "start" stops.
    quint64 actionCategory() const;
};
