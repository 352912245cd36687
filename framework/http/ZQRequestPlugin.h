#pragma once

#include "ZQRequestError.h"

class ZQRequest;

// An observer of a request's exchanges. Every hook is optional.
class ZQRequestPlugin {
public:
    virtual ~ZQRequestPlugin() = default;
    // Before every attempt, retries included.
    virtual void requestWillSend(const ZQRequest& request) { Q_UNUSED(request) }
    // Before retry number retryCount (from 1) starts.
    virtual void requestWillRetry(const ZQRequest& request, unsigned retryCount) {
        Q_UNUSED(request)
        Q_UNUSED(retryCount)
    }
    // After the final failure; never after a success.
    virtual void requestDidFinish(const ZQRequest& request, const ZQRequestError& error) {
        Q_UNUSED(request)
        Q_UNUSED(error)
    }
};
