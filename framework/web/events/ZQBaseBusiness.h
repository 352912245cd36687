#pragma once

#include "ZQJSEventRoutes.h"
#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/bridge/ZQJSEventCenter.h"

#include <QObject>
#include <memory>

// Base of the native classroom's businesses. A business declares the page
// events it takes as routes, each to its handler method:
//
//     void routeJSEvents(ZQJSEventCenter& center) override {
//         ZQJSEventRoutes(center, *this).on<ZQJSEnterRoomEvent>(&ZQRoomBusiness::handleZQJSEnterRoomEvent);
//     }
//
// An event class it has no route for is not delivered to it.
class ZQBaseBusiness : public QObject {
    Q_OBJECT
public:
    explicit ZQBaseBusiness(QObject* parent = nullptr);
    explicit ZQBaseBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, QObject* parent = nullptr);

    std::shared_ptr<ZQJSEventCenter> jsCenter() const { return m_jsCenter; }
    void setJsCenter(std::shared_ptr<ZQJSEventCenter> center) { m_jsCenter = std::move(center); }

    // Registers the page events; a business may start its work here too.
    virtual void ready();
    // Registers the business's routes on its centre, if it has one.
    void registerJSEvents();

protected:
    // The business's routes, in the order they are registered.
    virtual void routeJSEvents(ZQJSEventCenter&) {}

private:
    std::shared_ptr<ZQJSEventCenter> m_jsCenter;
};
