#pragma once

#include "model/ZQBaseObject.h"

// A frame on the page, in page points.
class ZQJSBridgeFrame : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double height MEMBER height)
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
