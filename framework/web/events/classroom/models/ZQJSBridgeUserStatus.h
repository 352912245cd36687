#pragma once

#include "model/ZQBaseObject.h"

// One participant's frame and device states in a status update from the page.
class ZQJSBridgeUserStatus : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
    Q_PROPERTY(bool microphone MEMBER microphone)
    Q_PROPERTY(bool camera MEMBER camera)
    Q_PROPERTY(quint64 uid MEMBER uid)
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool microphone = false;
    bool camera = false;
    quint64 uid = 0;
};
