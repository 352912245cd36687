/*
 * Callback interface that tells an observer whether the network is reachable.
 */
#pragma once

class ZQMNetworkOberverProtocol {
public:
    virtual ~ZQMNetworkOberverProtocol() = default;
    virtual void networkReachabilityStatusChanged(bool reachable) = 0;
};
