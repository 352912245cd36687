#pragma once

#include "media/sdk/ZQLiveKitEvent.h"

#include <QString>

// What a statistics helper asks of the media session that owns it. An owner
// that cannot tell its version answers an empty text.
class ZQQosHelperProtocol {
public:
    virtual ~ZQQosHelperProtocol() = default;
    virtual QString getVersion() const { return QString(); }
    virtual void livKitCallback(const ZQLiveKitEvent& event) { Q_UNUSED(event) }
};
