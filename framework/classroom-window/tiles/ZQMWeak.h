#pragma once

#include <QObject>
#include <QPointer>
#include <cstddef>

// A delegate held weakly: an object that is a QObject and implements the
// interface. It reads as null once the object is gone.
template <class Interface> class ZQMWeak {
public:
    ZQMWeak() = default;
    ZQMWeak(std::nullptr_t) {}
    template <class Object>
    ZQMWeak(Object* object)
        : m_owner(object)
        , m_interface(object) {}

    Interface* get() const { return m_owner ? m_interface : nullptr; }
    Interface* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> m_owner;
    Interface* m_interface = nullptr;
};
