#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/bridge/ZQJSEventCenter.h"

#include <QObject>
#include <QStringList>
#include <memory>

// Base of the native classroom's businesses. A business lists the event classes
// it takes by class name; each incoming event of class X reaches its invokable
// method handleX(ZQJSBridgeEventPtr), when it has one:
//
//     Q_INVOKABLE void handleZQJSEnterRoomEvent(ZQJSBridgeEventPtr event);
class ZQBaseBusiness : public QObject {
    Q_OBJECT
public:
    explicit ZQBaseBusiness(QObject* parent = nullptr);
    explicit ZQBaseBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, QObject* parent = nullptr);

    std::shared_ptr<ZQJSEventCenter> jsCenter() const { return m_jsCenter; }
    void setJsCenter(std::shared_ptr<ZQJSEventCenter> center) { m_jsCenter = std::move(center); }

    virtual QStringList jsEvents() const { return {}; }
    virtual void ready();
    void registerJSEvents();

    // The method an event class's events go to ("handleZQJSEnterRoomEvent").
    static QByteArray handlerMethodName(const QString& className);

private:
    std::shared_ptr<ZQJSEventCenter> m_jsCenter;
};
