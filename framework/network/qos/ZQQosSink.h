#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

class ZQQosBaseEvent;
class ZQQosContext;

// Where components hand their QoS records: by sub-event for the common
// application and classroom records, or as a record they made themselves
// from the sink's context. Any thread.
class ZQQosSink {
public:
    virtual ~ZQQosSink() = default;
    // An application record; nothing is sent when nobody is logged in.
    virtual void recordQoSEvent(const QString& subEvent, const QJsonObject& params) = 0;
    // A classroom record; nothing is sent outside a classroom.
    virtual void recordClassEvent(const QString& subEvent, const QJsonObject& params) = 0;
    // A record of any kind; nothing happens for none.
    virtual void recordEvent(const std::shared_ptr<const ZQQosBaseEvent>& event) = 0;
    // The context records are made from.
    virtual const ZQQosContext& context() const = 0;
};
