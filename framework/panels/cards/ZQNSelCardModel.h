#pragma once

#include "model/ZQBaseObject.h"

// One card the chooser offers: id, picture name, name key and point value.
class ZQNSelCardModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString cardId MEMBER cardId)
    Q_PROPERTY(QString cardImg MEMBER cardImg)
    Q_PROPERTY(QString cardName MEMBER cardName)
    Q_PROPERTY(qint64 cardPoint MEMBER cardPoint)
public:
    QString cardId;
    QString cardImg;
    QString cardName;
    qint64 cardPoint = 0;
};
Q_DECLARE_METATYPE(ZQNSelCardModel)
