#pragma once

#include "ZQMNetworkOberverProtocol.h"

#include <QObject>
#include <type_traits>

// Observers are held weakly: an observer that is destroyed drops out by itself.
// The QObject is the observer's identity and lifetime.
class ZQMNetworkObervableProtocol {
public:
    virtual ~ZQMNetworkObervableProtocol() = default;

    virtual void addObserver(QObject* object, ZQMNetworkOberverProtocol* observer) = 0;
    virtual void removeObserver(QObject* object) = 0;

    template <class T> void addObserver(T* observer) {
        static_assert(std::is_base_of_v<QObject, T> && std::is_base_of_v<ZQMNetworkOberverProtocol, T>);
        addObserver(static_cast<QObject*>(observer), static_cast<ZQMNetworkOberverProtocol*>(observer));
    }
};
