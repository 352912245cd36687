#pragma once

#include "network/qos/ZQQosSink.h"

#include <functional>

// A QoS sink for the objects the composition root makes before its QoS
// recorder: it hands every record to the recorder, asked for at each call, so
// it must not be used before the recorder exists.
class ZQAppDeferredQosSink : public ZQQosSink {
public:
    explicit ZQAppDeferredQosSink(std::function<ZQQosSink&()> sink)
        : m_sink(std::move(sink)) {}

    void recordQoSEvent(const QString& subEvent, const QJsonObject& params) override {
        m_sink().recordQoSEvent(subEvent, params);
    }
    void recordClassEvent(const QString& subEvent, const QJsonObject& params) override {
        m_sink().recordClassEvent(subEvent, params);
    }
    void recordEvent(const std::shared_ptr<const ZQQosBaseEvent>& event) override {
        m_sink().recordEvent(event);
    }
    const ZQQosContext& context() const override { return m_sink().context(); }

private:
    std::function<ZQQosSink&()> m_sink;
};
