#pragma once

#include <QtGlobal>
#include <utility>

// The one process-wide instance of T that the composition root made, behind
// the named accessor a class offers (sharedManager, sharedInstance, ...). The
// root installs each object for as long as it lives; touching an accessor
// makes nothing, and asking for an object nobody installed is a programming
// error that stops the program.
template <class T> class ZQSharedObject {
public:
    static T& get() {
        if (!s_object)
            qFatal("a process-wide object was asked for before the composition root made it");
        return *s_object;
    }
    static bool isInstalled() { return s_object != nullptr; }

    // Installs the object until the installation goes; the previous one comes back then.
    class Installation {
    public:
        explicit Installation(T& object)
            : m_previous(std::exchange(s_object, &object)) {}
        ~Installation() { s_object = m_previous; }
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

    private:
        T* m_previous;
    };

private:
    static inline T* s_object = nullptr;
};
