#pragma once

#include "model/ZQBaseObject.h"

// One toast for a page to show, with an optional link.
class ZQJSBridgeToast : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString href MEMBER href)
public:
    QString text;
    QString type;
    QString href;

    static ZQJSBridgeToast toastWithTitle(const QString& title, const QString& type, const QString& href);
};
