/*
 * Registers page events through the virtual routeJSEvents, called from ready because a constructor
 * would not reach the derived class's routes.
 */
#include "ZQBaseBusiness.h"

ZQBaseBusiness::ZQBaseBusiness(QObject* parent)
    : QObject(parent) {}

ZQBaseBusiness::ZQBaseBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, QObject* parent)
    : QObject(parent)
    , m_jsCenter(std::move(jsCenter)) {}

void ZQBaseBusiness::ready() {
    registerJSEvents();
}

void ZQBaseBusiness::registerJSEvents() {
    if (m_jsCenter)
        routeJSEvents(*m_jsCenter);
}
