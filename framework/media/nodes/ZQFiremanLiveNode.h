#pragma once

#include "ZQBaseLiveNode.h"

// The own node when the own user is support staff: no user, no view, no media
// session, and no media entered. Every operation does nothing.
class ZQFiremanLiveNode : public ZQBaseLiveNode {
    Q_OBJECT
public:
    explicit ZQFiremanLiveNode(ZQLiveNodeServices services, QObject* parent = nullptr)
        : ZQBaseLiveNode(services, parent) {}
};
