#pragma once

#include "model/ZQBaseObject.h"

// One item of the resource list: "zip" (an archive unpacked into the cache),
// "list" (its URL names a JSON array of file URLs) or anything else (a plain
// file), with its URL and group.
class ZQCacheTypeModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString group MEMBER group)
public:
    QString type;
    QString url;
    QString group;
};
