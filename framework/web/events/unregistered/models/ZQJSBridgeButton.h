#pragma once

#include "model/ZQBaseObject.h"

// One button of a page alert.
class ZQJSBridgeButton : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString action MEMBER action)
public:
    QString text;
    QString action;

    // The action as a code, whatever its case: 0 close, 1 quit, 2 refresh, 3
    // anything else. Read from the text each time, never written to JSON.
    qint64 buttonAction() const;
};
