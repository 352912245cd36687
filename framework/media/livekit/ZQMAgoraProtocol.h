#pragma once

#include "ZQMAgoraDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

// What the native classroom's media adapters add: device changes by id from
// the window's settings, and the window as a weak delegate.
class ZQMAgoraProtocol {
public:
    virtual ~ZQMAgoraProtocol() = default;

    // 0 when the device was selected.
    virtual qint64 changeSpeakerBy(const QString& deviceId) = 0;
    virtual qint64 changeMicophoneBy(const QString& deviceId) = 0;
    virtual qint64 changeCameraBy(const QString& deviceId) = 0;

    // The window, which must be a QObject too; held weakly.
    template <class Delegate> void setDelegateMath(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegateMath = delegate;
    }
    void setDelegateMath(QObject* owner, ZQMAgoraDelegate* delegate) {
        m_delegateOwner = owner;
        m_delegateMath = delegate;
    }
    ZQMAgoraDelegate* delegateMath() const { return m_delegateOwner ? m_delegateMath : nullptr; }

    // The window's network level (0 to 5, 5 the best) for the engine's quality
    // of the own link (0 unknown, 1 excellent ... 6 down).
    static qint64 networkQualityLevel(quint64 quality) {
        return quality >= 1 && quality <= 6 ? 6 - qint64(quality) : 0;
    }

private:
    QPointer<QObject> m_delegateOwner;
    ZQMAgoraDelegate* m_delegateMath = nullptr;
};
