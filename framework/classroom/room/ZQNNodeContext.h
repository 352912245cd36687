#pragma once

#include <QString>

// What the native classroom's tiles share: whether going on stage is
// prohibited, and the message shown when someone tries.
class ZQNNodeContext {
public:
    bool isOnstageProhibit = false;
    QString alertMessage;
};
