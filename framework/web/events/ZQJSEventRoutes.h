#pragma once

#include "web/bridge/ZQJSEventCenter.h"

#include <QObject>
#include <memory>
#include <type_traits>

// The page events an owner takes, each bound to its handler method on the
// owner's event centre:
//
//     ZQJSEventRoutes(center, *this)
//         .on<ZQJSEnterRoomEvent>(&ZQRoomBusiness::handleZQJSEnterRoomEvent)
//         .on<ZQJSBackEvent>(&ZQRoomBusiness::handleZQJSBackEvent);
//
// The handler takes the event as its own class, so a route whose class or
// handler does not match does not compile. A message reaches the handler only
// while the owner lives; one that comes after the owner is gone reaches nothing
// and is not answered. A wire name has one handler: a later route replaces it.
template <class Owner> class ZQJSEventRoutes {
    static_assert(std::is_base_of_v<QObject, Owner>, "the owner's lifetime is watched as a QObject's");

public:
    ZQJSEventRoutes(ZQJSEventCenter& center, Owner& owner)
        : m_center(center)
        , m_owner(owner) {}

    template <class T, class Class> ZQJSEventRoutes& on(void (Class::*handler)(const std::shared_ptr<T>&)) {
        static_assert(std::is_base_of_v<Class, Owner>, "the handler is not the owner's");
        Owner* owner = &m_owner;
        m_center.template registerJSEvent<T>(
            owner, [owner, handler](const std::shared_ptr<T>& event) { (owner->*handler)(event); });
        return *this;
    }

private:
    ZQJSEventCenter& m_center;
    Owner& m_owner;
};
