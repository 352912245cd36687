#pragma once

#include "model/ZQBaseObject.h"

#include <QString>

// The signal node's answer for a room: which line the room runs on, where its
// endpoint lists are, and which media engine it uses. Read from the top level
// of the answer.
class ZQRoomSignalModel : public ZQBaseObject {
    Q_GADGET
    ZQ_MODEL
    Q_PROPERTY(QString nodeName MEMBER nodeName)
    Q_PROPERTY(QString nodeType MEMBER nodeType)
    Q_PROPERTY(QString nodeUrl MEMBER nodeUrl)
    Q_PROPERTY(QString sdkType MEMBER sdkType)
    Q_PROPERTY(quint64 nativeType MEMBER nativeType)
    Q_PROPERTY(qint64 modifyTime MEMBER modifyTime)

public:
    QString nodeName;
    // The line type; only its integer value is compared.
    QString nodeType;
    // Where the room's endpoint lists are fetched from.
    QString nodeUrl;
    // Exactly "TENCENT" names the Tencent engine; anything else the Agora engine.
    QString sdkType;
    quint64 nativeType = 0;
    // When the node was assigned; any change counts as a line change.
    qint64 modifyTime = 0;

    // The line type as a number: its leading digits, 0 when there are none.
    qint64 lineType() const;
    bool isTencent() const { return sdkType == QLatin1String("TENCENT"); }
};
